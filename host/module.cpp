// The library's entry point, its class objects and their registration.
#include <windows.h>

#include <comcat.h>

#include <initializer_list>
#include <span>

#include "editor/control/active_script_edit.h"
#include "editor/window/script_edit.h"
#include "platform/com/class_factory.h"
#include "platform/com/registrar.h"
#include "platform/com/type_library.h"
#include "platform/guard.h"
#include "platform/module.h"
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
  std::span<const CATID* const> categories;
};

constexpr const CATID* kScriptEngineCategories[] = {&CATID_ActiveScript, &CATID_ActiveScriptParse};

const std::initializer_list<ClassEntry> kObjectMap = {
    {CLSID_TalmicEdit, CreateInstance<CActiveScriptEdit>, IDR_EDIT_CONTROL},
    {CLSID_TBScript, CreateInstance<COleScriptToUse>, IDR_SCRIPT_ENGINE, kScriptEngineCategories},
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

HRESULT UpdateCategory(REFCLSID clsid, CATID category, Registration action) {
  CComPtr2<ICatRegister> manager;
  const HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_ICatRegister, manager.PutVoid());
  if (FAILED(hr)) return hr;
  return action == Registration::Add ? manager->RegisterClassImplCategories(clsid, 1, &category)
                                     : manager->UnRegisterClassImplCategories(clsid, 1, &category);
}

HRESULT UpdateCategories(Registration action) {
  for (const ClassEntry& entry : kObjectMap) {
    for (const CATID* category : entry.categories) {
      const HRESULT hr = UpdateCategory(entry.clsid, *category, action);
      if (FAILED(hr) && action == Registration::Add) return hr;
    }
  }
  return S_OK;
}

HRESULT UpdateServer(Registration action) {
  const HRESULT hr = UpdateRegistry(action);
  return FAILED(hr) ? hr : UpdateCategories(action);
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ClassEntry& entry : kObjectMap) {
    if (entry.clsid == clsid) return GetClassFactory(entry.create, iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

void Load(HINSTANCE module) {
  DisableThreadLibraryCalls(module);
  g_hInstance = module;
  LoadOwnTypeLibrary();
  LinkEditWindows();
  g_pfnRunScriptEditor = [](const char* path) { talScriptEditor(nullptr, path, SW_SHOWNORMAL, 0); };
}

void Unload() {
  ReleaseOwnTypeLibrary();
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

STDAPI DllRegisterServer() {
  return Guarded([] { return UpdateServer(Registration::Add); });
}

STDAPI DllUnregisterServer() {
  return Guarded([] { return UpdateServer(Registration::Remove); });
}
