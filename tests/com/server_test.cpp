// The library as a COM server: its type library, class objects and registration.
#include <gtest/gtest.h>

#include <activscp.h>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "resources/talmic_idl.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Loads the library and examines it from outside: through its exports, its embedded type library
// and what it writes to the registry. The small helpers turn class ids into key names and read
// values below HKEY_CLASSES_ROOT. The registration test works on the real registry, so it needs
// the right to write there, and it ends with the library unregistered even if it was registered
// before. It has to read everything it needs between registering and unregistering. The module is
// not freed here, so function pointers taken from it stay valid.
HMODULE Library() { return LoadLibraryW(L"Talmic40.dll"); }

std::wstring LibraryPath() {
  wchar_t path[MAX_PATH];
  // Builds the string from the buffer and the length that the call returns.
  return {path, GetModuleFileNameW(Library(), path, MAX_PATH)};
}

HRESULT CallEntry(const char* name) { return FindExport<HRESULT(WINAPI*)()>(Library(), name)(); }

std::wstring GuidText(REFGUID guid) {
  // The text of a GUID takes 38 characters and a terminator, so 40 are enough.
  wchar_t text[40];
  StringFromGUID2(guid, text, std::size(text));
  return text;
}

std::wstring ClassKey(REFCLSID clsid) { return L"CLSID\\" + GuidText(clsid); }

std::wstring ValueOf(const std::wstring& key, const wchar_t* name = nullptr) {
  // The text stays "(none)" if the key or value is missing, so a failed comparison shows what
  // happened. The extra 16 characters leave room for a suffix after a path, such as ", 101".
  wchar_t text[MAX_PATH + 16] = L"(none)";
  DWORD size = sizeof text;
  RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size);
  return text;
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle);
  // The temporary UniqueKey owns the handle and closes it once the comparison is done.
  return UniqueKey(handle) != nullptr;
}

TEST(TypeLibrary, StartsWithTheBuiltInsAndKeepsEveryBase) {
  CComPtr2<ITypeLib> library;
  // REGKIND_NONE loads the library without registering it, so this test leaves the registry alone.
  ASSERT_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.Put()), S_OK);
  Bstr name;
  ASSERT_EQ(library->GetDocumentation(0, name.Put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.View(), L"GlobalObj");
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    library->GetTypeInfoType(i, &kind);
    // The first implemented type of a coclass is an interface that it offers, not a base, so the
    // check below does not apply.
    if (kind == TKIND_COCLASS) continue;
    CComPtr2<ITypeInfo> type, base;
    HREFTYPE reference = 0;
    library->GetTypeInfo(i, type.Put());
    ASSERT_EQ(type->GetRefTypeOfImplType(0, &reference), S_OK) << i;
    ASSERT_EQ(type->GetRefTypeInfo(reference, base.Put()), S_OK) << i;
    base->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
    const bool isOtherBase = name.View() == L"IUnknown" || name.View() == L"ITextRange";
    // A dispatch interface must rest on IDispatch; a plain interface may also rest on one of the
    // two other bases.
    EXPECT_TRUE(name.View() == L"IDispatch" || (kind == TKIND_INTERFACE && isOtherBase)) << i;
  }
}

TEST(Server, RegistersTwiceAndLeavesNothingBehind) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  // The second call finds the keys of the first and must still succeed.
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  const std::wstring control = ClassKey(__uuidof(TalmicEdit));
  const std::wstring engine = ClassKey(__uuidof(TBScript));
  // The id of the type library is read from the registry, which has to happen before the keys are
  // removed.
  const std::wstring typeLibrary = L"TypeLib\\" + ValueOf(control + L"\\TypeLib");

  EXPECT_EQ(ValueOf(engine + L"\\InprocServer32"), LibraryPath());
  EXPECT_EQ(ValueOf(engine + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  EXPECT_EQ(ValueOf(control + L"\\ToolboxBitmap32"), LibraryPath() + L", 101");
  EXPECT_EQ(ValueOf(control + L"\\MiscStatus\\1"), L"131473");
  // Takes two steps: the extension's value names the file type, and the ScriptEngine key below
  // that names the engine.
  EXPECT_EQ(ValueOf(ValueOf(L".tb") + L"\\ScriptEngine"), L"Talmic");
  EXPECT_EQ(ValueOf(L"Talmic\\CLSID"), GuidText(__uuidof(TBScript)));
  EXPECT_TRUE(KeyExists(engine + L"\\Implemented Categories"));

  const std::wstring keys[] = {control,
                               engine,
                               typeLibrary,
                               L".tb",
                               L"TalmicScriptFile",
                               L"Talmic",
                               L"TalmicScript",
                               L"Talmic.Script",
                               L"Talmic.Script.1",
                               L"Talmic.TalmicEdit",
                               L"Talmic.TalmicEdit.1"};
  for (const std::wstring& key : keys) EXPECT_TRUE(KeyExists(key)) << WideToAnsi(key);
  ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
  for (const std::wstring& key : keys) EXPECT_FALSE(KeyExists(key)) << WideToAnsi(key);
  // The parent key holds the classes of other programs too, so removal must stop below it.
  EXPECT_TRUE(KeyExists(L"CLSID"));
}

TEST(Server, MakesObjectsAsPartsOfAnAggregate) {
  const auto getClassObject = FindExport<LPFNGETCLASSOBJECT>(Library(), "DllGetClassObject");
  CComPtr2<IClassFactory> factory;
  // The class has an id in the type library, but a host may not create it through a factory.
  EXPECT_EQ(getClassObject(__uuidof(Interpreter), IID_IClassFactory, factory.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(getClassObject(__uuidof(TBScript), IID_IClassFactory, factory.PutVoid()), S_OK);

  // Declared before inner and engine, so it outlives the pointers that count on it.
  TestObject outer;
  CComPtr2<IUnknown> inner;
  // When an outer object is given, COM allows a request for IUnknown alone, since the outer object
  // needs the inner one's own IUnknown to control its life.
  EXPECT_EQ(factory->CreateInstance(&outer, __uuidof(IActiveScript), inner.PutVoid()),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.PutVoid()), S_OK);
  const auto engine = QueryAs<IActiveScript>(inner.Get());
  ASSERT_TRUE(engine);
  // The engine's interface passes its counting on to the outer object: one reference of its own
  // and one for engine make 2.
  EXPECT_EQ(outer.references, 2);
  // Asked for IUnknown through the inner interface, the aggregate must answer with the outer
  // object, so that it has one identity.
  EXPECT_EQ(QueryAs<IUnknown>(engine.Get()).Get(), &outer);
  EXPECT_EQ(CallEntry("DllCanUnloadNow"), S_FALSE);
}

}  // namespace
}  // namespace talmic::test
