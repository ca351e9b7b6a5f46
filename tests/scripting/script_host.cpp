/*
 * Hosts the script engine for the tests and keeps a log of what it reports. Site gathers states,
 * entries, exits and errors as words in one string, and the script adds its own through Host.Note,
 * so a test can compare the whole order of events at once. ScriptHost joins engine, parser and
 * site; Initialize must come before Parse, and the destructor closes the engine and checks that
 * its references are gone.
 */
#include "tests/scripting/script_host.h"

#include "platform/bstr.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "resources/talmic_idl.h"

namespace talmic::test {

// The count can only be read from the result of Release, so a reference is added first and taken
// back.
ULONG ReferenceCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Asks the DLL's own export for the class factory, so these tests do not depend on the engine
// being registered.
CComPtr2<IActiveScript> CreateEngine() {
  const auto getClassObject =
      FindExport<LPFNGETCLASSOBJECT>(LoadLibraryW(L"Talmic40.dll"), "DllGetClassObject");
  CComPtr2<IClassFactory> factory;
  CComPtr2<IActiveScript> engine;
  EXPECT_EQ(getClassObject(CLSID_TBScript, IID_IClassFactory, factory.PutVoid()), S_OK);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IActiveScript, engine.PutVoid()), S_OK);
  return engine;
}

HRESULT Site::Note(const std::string& word) {
  m_notes += (m_notes.empty() ? "" : " ") + word;
  return S_OK;
}

STDMETHODIMP Site::GetItemInfo(LPCOLESTR name, DWORD wanted, IUnknown** object,
                               ITypeInfo** coclass) {
  if (!items.contains(name)) return TYPE_E_ELEMENTNOTFOUND;
  // A request for the object alone is answered here; any other is taken as one for type
  // information and leaves `object` unwritten.
  if (wanted == SCRIPTINFO_IUNKNOWN) return CComPtr2(items[name]).CopyTo(object);
  const auto provider = QueryAs<IProvideClassInfo>(items[name]);
  return provider ? provider->GetClassInfo(coclass) : E_NOINTERFACE;
}

STDMETHODIMP Site::OnStateChange(SCRIPTSTATE state) {
  // Indexed by the SCRIPTSTATE value, so the order must be that of the enumeration, in which
  // "initialized" is 5 and comes last.
  constexpr const char* kNames[] = {"uninitialized", "started", "connected",
                                    "disconnected",  "closed",  "initialized"};
  Note(kNames[state]);
  if (onStateChange) onStateChange(state);
  return S_OK;
}

STDMETHODIMP Site::OnScriptError(IActiveScriptError* error) {
  EXCEPINFO info;
  EXPECT_EQ(error->GetExceptionInfo(&info), S_OK);
  SeenError seen{info.scode, WideToAnsi(Bstr::Adopt(info.bstrDescription).View())};
  error->GetSourcePosition(&seen.sourceContext, &seen.line, &seen.character);
  errors.push_back(seen);
  Note("error");
  return errorAnswer;
}

IUnknown* Site::FindInterface(REFIID iid) {
  // Hidden until there is an application, which GetRootApplicationNode relies on when it is
  // called.
  const bool hidden = iid == __uuidof(IActiveScriptSiteDebug32) && !application;
  return hidden ? nullptr : ComObject::FindInterface(iid);
}

ScriptHost::ScriptHost(CComPtr2<IActiveScript> script)
    : engine(script), parser(QueryAs<IActiveScriptParse32>(script.Get())) {
  object.Define(L"Note", [this](const TestObject::Call& call) {
    OwnedVariant text;
    VariantChangeType(&text, &call.Argument(0), 0, VT_BSTR);
    return site->Note(WideToAnsi(BstrView(text.bstrVal)));
  });
  // Looks `action` up at the time of the call, so a test may set or replace it after the script is
  // parsed.
  object.Define(L"Act", [this](const TestObject::Call&) {
    action();
    return S_OK;
  });
  site->items[L"Host"] = &object;
}

ScriptHost::~ScriptHost() {
  // Closing reports further state changes, and the callback may refer to locals of a test that has
  // already ended. The counts are taken after Close, when only the host's own references should
  // remain.
  site->onStateChange = nullptr;
  if (engine) engine->Close();
  EXPECT_EQ(ReferenceCount(site->GetUnknown()), 1u);
  EXPECT_EQ(object.references, 1);
}

void ScriptHost::Initialize() {
  EXPECT_EQ(parser->InitNew(), S_OK);
  EXPECT_EQ(engine->SetScriptSite(site.Get()), S_OK);
  EXPECT_EQ(engine->AddNamedItem(L"Host", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISPERSISTENT), S_OK);
  // Taking the notes also empties them, so this both checks the state and clears the log.
  EXPECT_EQ(Notes(), "initialized");
}

HRESULT ScriptHost::Parse(const std::wstring& code, DWORD flags, VARIANT* result) {
  return parser->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, kSourceContext,
                                 kStartLine, flags, result, nullptr);
}

}  // namespace talmic::test
