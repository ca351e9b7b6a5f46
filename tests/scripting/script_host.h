// An Active Scripting host for the tests: a site that notes what it is told, and the engine.
#pragma once

#include <activdbg.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "tests/support/test_object.h"

namespace talmic::test {

ULONG ReferenceCount(IUnknown* object);

CComPtr2<IActiveScript> CreateEngine();

// What a site can learn of an error.
struct SeenError {
  HRESULT code;
  std::string description;
  DWORD sourceContext;
  ULONG line;
  LONG character;
};

// It is a debugging host once it is given an application.
class Site : public ComObject<IActiveScriptSite, IActiveScriptSiteDebug32> {
 public:
  STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD wanted, IUnknown** object,
                           ITypeInfo** coclass) override;
  STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE state) override;
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
  STDMETHODIMP OnEnterScript() override { return Note("enter"); }
  STDMETHODIMP OnLeaveScript() override { return Note("leave"); }

  STDMETHODIMP GetDocumentContextFromPosition(DWORD, ULONG, ULONG,
                                              IDebugDocumentContext**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP GetApplication(IDebugApplication32** out) override {
    return application.CopyTo(out);
  }
  STDMETHODIMP GetRootApplicationNode(IDebugApplicationNode** out) override {
    return application->GetRootNode(out);
  }
  STDMETHODIMP OnScriptErrorDebug(IActiveScriptErrorDebug*, BOOL*, BOOL*) override {
    return E_NOTIMPL;
  }

  HRESULT Note(const std::string& word);

  // The words noted since the last call: states, "enter", "leave", "error" and the script's own.
  std::string TakeNotes() { return std::exchange(m_notes, {}); }

  std::map<std::wstring, IUnknown*> items;
  std::vector<SeenError> errors;
  HRESULT errorAnswer = S_OK;  // to OnScriptError
  std::function<void(SCRIPTSTATE)> onStateChange;
  CComPtr2<IDebugApplication32> application;

 private:
  IUnknown* FindInterface(REFIID iid) override;

  std::string m_notes;
};

// A fresh engine and its site, which knows the item "Host": `Host.Note x` notes x with the site,
// and `Host.Act` calls `action`. The test fails if the closed engine still holds either.
class ScriptHost {
 public:
  static constexpr DWORD kSourceContext = 7;
  static constexpr ULONG kStartLine = 10;

  explicit ScriptHost(CComPtr2<IActiveScript> script = CreateEngine());
  ~ScriptHost();

  // Brings the engine to the initialised state, with "Host" visible and no notes yet.
  void Initialize();

  HRESULT Parse(const std::wstring& code, DWORD flags = 0, VARIANT* result = nullptr);
  HRESULT MoveTo(SCRIPTSTATE state) { return engine->SetScriptState(state); }
  std::string Notes() { return site->TakeNotes(); }

  TestObject object;
  std::function<void()> action;
  CComPtr2<Site> site = MakeComObject<Site>();
  CComPtr2<IActiveScript> engine;
  CComPtr2<IActiveScriptParse32> parser;
};

}  // namespace talmic::test
