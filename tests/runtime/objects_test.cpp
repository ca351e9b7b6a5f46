// The built-ins with a host's objects: where they come from, and what they may do meanwhile.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com_ptr.h"
#include "platform/scope.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// A class that is its own factory and only instance. Its Value is the path it was loaded from.
class Document final : public TestObject, public IPersistFile, public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IPersistFile)
      return CComPtr2<IPersistFile>(this).CopyTo(reinterpret_cast<IPersistFile**>(out));
    if (iid == IID_IClassFactory)
      return CComPtr2<IClassFactory>(this).CopyTo(reinterpret_cast<IClassFactory**>(out));
    return TestObject::QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return TestObject::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return TestObject::Release(); }

  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    return QueryInterface(iid, out);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  STDMETHODIMP Load(LPCOLESTR path, DWORD) override {
    if (!std::filesystem::exists(path)) return STG_E_PATHNOTFOUND;
    value.Put()->vt = VT_BSTR;
    value.bstrVal = SysAllocString(path);
    return S_OK;
  }
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
  STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
};

TEST(Objects, GetObjectLoadsAFileIntoANewOne) {
  // Registered while the program runs, the factory takes the place of the class's own.
  Document document;
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"Scripting.Dictionary", &clsid), S_OK);
  DWORD cookie;
  ASSERT_EQ(CoRegisterClassObject(clsid, static_cast<IClassFactory*>(&document),
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  const OnExit revoke([&] { CoRevokeClassObject(cookie); });

  EXPECT_EQ(Printed(R"(Print GetObject("Talmic40.dll", "Scripting.Dictionary"))"), "Talmic40.dll");
  EXPECT_EQ(ErrorOf(R"(Print GetObject("missing", "Scripting.Dictionary"))").number, 76);
  EXPECT_EQ(ErrorOf(R"(Print GetObject("Talmic40.dll" & Chr(0), "Scripting.Dictionary"))").number,
            52);
  EXPECT_EQ(ErrorOf(R"(Print GetObject("missing", "No.Such.Class"))").hresult, E_SCRIPT_RUNTIME);
}

TEST(Objects, GetObjectFindsTheRunningOneOfAFile) {
  Document document;
  const std::filesystem::path path = std::filesystem::absolute("Talmic40.dll");
  document.Load(L"Talmic40.dll", 0);

  CComPtr2<IMoniker> moniker;
  CComPtr2<IRunningObjectTable> table;
  ASSERT_EQ(CreateFileMoniker(path.c_str(), moniker.Put()), S_OK);
  ASSERT_EQ(GetRunningObjectTable(0, table.Put()), S_OK);
  DWORD cookie;
  ASSERT_EQ(table->Register(0, static_cast<IDispatch*>(&document), moniker.Get(), &cookie), S_OK);
  const OnExit revoke([&] { table->Revoke(cookie); });

  EXPECT_EQ(Printed("Print GetObject(\"" + path.string() + "\")"), "Talmic40.dll");
  EXPECT_NE(ErrorOf(R"(Print GetObject("missing"))").hresult, S_OK);
  EXPECT_EQ(ErrorOf("Print GetObject(\"" + path.string() + "\" & Chr(0))").number, 52);
}

// Reading its default property calls the script's Sub Meddle.
class Meddler final : public TestObject {
 public:
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* arguments,
                      VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
    EXPECT_EQ(talCallFunctionA(script, "Meddle", nullptr, nullptr), S_OK);
    return TestObject::Invoke(id, iid, locale, flags, arguments, result, exception, badArgument);
  }

  TalContext script = nullptr;
};

TEST(Builtins, SurviveAnArgumentThatChangesAnother) {
  Meddler meddler;
  meddler.value.vt = VT_BSTR;
  meddler.value.bstrVal = SysAllocString(L"a needle");

  Script script;
  meddler.script = script;
  talSetGlobalObjectVarW(script, L"meddler", &meddler);
  script.Run(R"(
      Dim s As String
      s = LCase("NEEDLE")
      Print InStr(meddler, s), s
      Open "meddled.tmp" For Output As #1
      On Error Resume Next
      Write #1, meddler
      Print Err.Number
      Kill "meddled.tmp"
      Sub Meddle
        s = UCase("thread")
        Close
      End Sub)");
  EXPECT_EQ(script.Output(), "3 THREAD\n54") << script.LastError();
}

// Giving up the script's last reference calls its Sub Meddle.
class LastWord final : public TestObject {
 public:
  STDMETHODIMP_(ULONG) Release() override {
    if (TestObject::Release() == 1) talCallFunctionA(script, "Meddle", nullptr, nullptr);
    return references;
  }

  TalContext script = nullptr;
};

TEST(Builtins, SurviveAnElementThatReplacesItsArray) {
  for (const char* statement : {"ReDim items(0)", "ReDim Preserve items(0)", "Erase items"}) {
    LastWord element;
    Script script;
    element.script = script;
    talSetGlobalObjectVarW(script, L"element", &element);
    script.Run(std::string(R"(
        Dim items(), bytes(1000) As Byte
        items = Array(0, element)
        Set element = Nothing
        )") + statement +
               R"(
        Print UBound(items), items(0)
        Sub Meddle
          bytes(0) = 7
          items = bytes
        End Sub)");
    EXPECT_EQ(script.Output(), "1000 7") << statement << script.LastError();
  }
}

}  // namespace
}  // namespace talmic::test
