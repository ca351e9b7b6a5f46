// The library's entry point, its class objects and their registration.

#include <windows.h>

#include <comcat.h>

#include "editor/control/active_script_edit.h"
#include "editor/window/script_edit.h"
#include "platform/com/class_factory.h"
#include "platform/com/registrar.h"
#include "platform/com/type_library.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "platform/probe.h"
#include "resources/editor_ids.h"
#include "resources/script_engine_ids.h"
#include "resources/talmic_idl.h"
#include "runtime/script_editor_hook.h"
#include "scripting/debug/debuggable_ole_script.h"

namespace talmic {
namespace {

// A class that COM clients can create.
struct ClassEntry {
  const CLSID& clsid;
  ObjectCreator create;
  UINT registryScript;  // a "REGISTRY" resource, which may use %MODULE%, %CLSID% and %LIBID%
};

constexpr const CATID* kScriptEngineCategories[] = {&CATID_ActiveScript, &CATID_ActiveScriptParse};

constexpr ClassEntry kObjectMap[] = {
    {CLSID_TalmicEdit, CreateInstance<CActiveScriptEdit>, IDR_EDIT_CONTROL},
    {CLSID_TBScript, CreateInstance<COleScriptToUse>, IDR_SCRIPT_ENGINE},
};

std::wstring GuidText(REFGUID guid) {
  wchar_t text[sizeof "{00000000-0000-0000-0000-000000000000}"];
  StringFromGUID2(guid, text, std::size(text));
  return text;
}

HRESULT UpdateRegistry(Registration action) {
  for (const ClassEntry& entry : kObjectMap) {
    const Replacement replacements[] = {{L"%MODULE%", ModulePath()},
                                        {L"%CLSID%", GuidText(entry.clsid)},
                                        {L"%LIBID%", GuidText(LIBID_Talmic)}};
    const HRESULT hr = RunRegistryScript(entry.registryScript, action, replacements);
    if (FAILED(hr)) return hr;
  }
  return action == Registration::Add ? RegisterOwnTypeLibrary() : UnregisterOwnTypeLibrary();
}

template <auto Update>
HRESULT UpdateCategory(REFCLSID clsid, CATID category) {
  CComPtr2<ICatRegister> manager;
  const HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_ICatRegister, manager.PutVoid());
  return FAILED(hr) ? hr : (manager.Get()->*Update)(clsid, 1, &category);
}

constexpr auto RegisterCLSIDInCategory = UpdateCategory<&ICatRegister::RegisterClassImplCategories>;
constexpr auto UnRegisterCLSIDInCategory =
    UpdateCategory<&ICatRegister::UnRegisterClassImplCategories>;

HRESULT RegisterServer() {
  if (const HRESULT hr = UpdateRegistry(Registration::Add); FAILED(hr)) return hr;
  for (const CATID* category : kScriptEngineCategories) {
    if (const HRESULT hr = RegisterCLSIDInCategory(CLSID_TBScript, *category); FAILED(hr))
      return hr;
  }
  return S_OK;
}

HRESULT UnregisterServer() {
  const HRESULT hr = UpdateRegistry(Registration::Remove);
  for (const CATID* category : kScriptEngineCategories) {
    UnRegisterCLSIDInCategory(CLSID_TBScript, *category);
  }
  return hr;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  Probe probe;
  if (FAILED(Out(out))) return E_POINTER;
  if (!probe.CanRead(&clsid, sizeof clsid) || !probe.CanRead(&iid, sizeof iid)) return E_INVALIDARG;
  *out = nullptr;
  for (const ClassEntry& entry : kObjectMap) {
    if (entry.clsid == clsid) return GetClassFactory(entry.create, iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

void Load(HINSTANCE module) {
  DisableThreadLibraryCalls(module);
  g_hInstance = module;
  LoadGlobalObjTypeInfo();
  LinkEditWindows();
  g_pfnRunScriptEditor = [](const char* path) {
    return talScriptEditor(nullptr, path, SW_SHOWNORMAL, 0);
  };
}

void Unload() {
  ReleaseGlobalObjTypeInfo();
  TermTalmicEdit();
}

}  // namespace
}  // namespace talmic

using namespace talmic;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  return GuardedOr(TRUE, [&] {
    if (reason == DLL_PROCESS_ATTACH) Load(module);
    if (reason == DLL_PROCESS_DETACH) Unload();
    return TRUE;
  });
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return Guarded([&] { return GetClassObject(clsid, iid, out); });
}

// Contexts and windows are not counted, so COM is never told that the library is idle.
STDAPI DllCanUnloadNow() { return S_FALSE; }

STDAPI DllRegisterServer() { return Guarded(RegisterServer); }

STDAPI DllUnregisterServer() { return Guarded(UnregisterServer); }
