// Names that the compiler finds in the host's type information.

#include <gtest/gtest.h>

#include "platform/com_ptr.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Gives scripts a type library made for these tests and checks which names the compiler accepts
// from it. LibraryScript adds the library as a reference, so its records, constants and functions
// can be used by name. DescribedObject takes another way: it reports a type from the library as
// its own description, and the script's default object is then checked against that while
// compiling.
CComPtr2<ITypeLib> LoadHostLibrary() {
  CComPtr2<ITypeLib> library;
  EXPECT_EQ(LoadTypeLibEx(L"host_library.tlb", REGKIND_NONE, library.Put()), S_OK);
  return library;
}

struct LibraryScript : Script {
  LibraryScript() { talAddTypeLibReference(*this, LoadHostLibrary().Get()); }
};

TEST(HostLibrary, LendsItsConstantsRecordsAndFunctions) {
  LibraryScript script;
  // The named arguments come in reverse order, yet right must become 3 and bottom 4. After b = a,
  // Show prints top 2, bottom 4 and the constant -7, which shows that the record was copied whole.
  ASSERT_EQ(script.Run(R"(
    Dim a As Corners, b As corners, p As Part
    SetRect a, 1, 2, bottom:=4, right:=3
    Sub Show(c As Corners)
      Print c.top, c.bottom, negative
    End Sub
    b = a
    Show b
    Dim elsewhere As Place
    Print Len(elsewhere), GetSystemMetrics(ScreenWidth), p Is Nothing)"),
            S_OK)
      << script.LastError();
  EXPECT_EQ(script.Output(),
            "2 4 -7\n16 " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " True");
}

TEST(HostLibrary, RefusesWhatItLacksOrCannotGive) {
  const std::pair<const char*, HRESULT> refusals[] = {
      {"Dim a As Unheard", TYPE_E_UNDEFINEDTYPE},
      {"Dim a As Packet", HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE)},
      {"Print GetSystemMetrics(1, 2)", DISP_E_BADPARAMCOUNT},
      {"Set a = New HostLibrary.Unheard", DISP_E_UNKNOWNNAME},
      {"Set a = New HostLibrary.Part", E_SCRIPT_CANNOT_COMPLETE},
  };
  for (const auto& [text, hresult] : refusals) {
    // A new script for each text, so an earlier refusal cannot cause the next result.
    EXPECT_EQ(LibraryScript().Compile(text), hresult) << text;
  }
}

// Describes itself as the library's Application.
class DescribedObject : public TestObject {
 public:
  // Overrides the description alone; calls still go to TestObject. The reference returned in info
  // belongs to the caller.
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    CComPtr2<ITypeComp> binder, unused;
    LoadHostLibrary()->GetTypeComp(binder.Put());
    wchar_t name[] = L"Application";
    return binder->BindType(name, 0, info, unused.Put());
  }
};

TEST(HostLibrary, TheMembersOfADescribedDefaultObjectAreChecked) {
  // Fail is refused although TestObject has such a member, because the description decides. In the
  // second case 1 + 2 is 3, so Err.Raise is not reached. A call through the variable v is bound
  // late and therefore works, while Self.Echo is checked and refused.
  const std::pair<const char*, HRESULT> cases[] = {
      {"Fail", E_SCRIPT_NO_PROCEDURE},
      {"Value = 1: If Self.Value + Echo(2) <> 3 Then Err.Raise 5", S_OK},
      {"Set v = Self: v.Echo 1: Echo(v).Echo 1", S_OK},
      {"Self.Echo 1", DISP_E_MEMBERNOTFOUND},
      {"Unheard.Value = 1", DISP_E_MEMBERNOTFOUND},
  };
  for (const auto& [text, hresult] : cases) {
    DescribedObject object;
    Script script;
    // The script takes over one reference, so one is added for it here and the local object keeps
    // its own.
    object.AddRef();
    talSetDefaultDispatch(script, 0, &object);
    EXPECT_EQ(script.Run(text), hresult) << text << script.LastError();
  }
}

}  // namespace
}  // namespace talmic::test
