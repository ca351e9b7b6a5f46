// Opening the editor application for a host. The process has one editor at a time.
#include <atomic>
#include <cstring>
#include <string_view>

#include "editor/app/editor_frame.h"
#include "editor/app/run_commands.h"
#include "editor/window/editor_binders.h"
#include "editor/window/editor_message.h"
#include "platform/com/type_info.h"
#include "platform/guard.h"
#include "platform/probe.h"
#include "platform/scope.h"

namespace talmic {
namespace {

std::atomic<bool> g_bEditorOpen = false;

HRESULT RegisterEditWindow() {
  const HRESULT hr = talInitTalmicEdit(0);
  if (SUCCEEDED(hr) || !(g_dwEditorFlags & TAL_EDITOR_SHOW_FAILURES)) return hr;
  if (hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    EditorMessageBox(GetFocus(), "The module RICHED20.DLL could not be found.");
  } else {
    ShowFailure(hr, kEditorTitle, "");
  }
  return hr;
}

// A name that does not fit is refused: cut short, it would be another file's.
HRESULT SetStartFile(ScriptEditorParams& params, const char* file) {
  std::string_view name(params.szFile, strnlen(params.szFile, sizeof params.szFile));
  if (name.empty() && file) name = file;
  while (name.ends_with(' ')) name.remove_suffix(1);
  if (name.size() >= sizeof params.szFile) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::memmove(params.szFile, name.data(), name.size());
  params.szFile[name.size()] = '\0';
  return S_OK;
}

void KeepBinder(CComPtr2<ITypeComp> binder, ITypeComp*& kept) {
  if (!binder) return;
  if (ITypeComp* previous = std::exchange(kept, binder.Detach())) previous->Release();
}

HRESULT RunEditor(ScriptEditorParams& params, const char* file, int showCommand) {
  if (const HRESULT hr = RegisterEditWindow(); FAILED(hr)) return hr;
  if (const HRESULT hr = SetStartFile(params, file); FAILED(hr)) return hr;
  if (!params.pszName || !*params.pszName) params.pszName = kEditorTitle;

  CComPtr2<ITypeLib> library;
  LoadEditorTypeLib(params, library);
  CComPtr2<ITypeComp> libraryBinder;
  if (library) library->GetTypeComp(libraryBinder.Put());
  KeepBinder(libraryBinder, g_pEditorLibraryComp);
  KeepBinder(BinderOf(params.pDispatch), g_pEditorDispatchComp);

  // A run that talStartScript left paused belongs to another window's text.
  EditorStopScript();
  const HRESULT exitCode = EditorFrame(params, library).Run(showCommand);
  params.pDispatch = nullptr;
  return exitCode;
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talScriptEditor(ScriptEditorParams* params, const char* file, int showCommand,
                               DWORD flags) {
  const bool sound = SUCCEEDED(ProbeEditorParams(params)) && (!file || Probe().TextLength(file));
  if (!sound) return E_INVALIDARG;
  if (IsEditorScriptExecuting() || g_bEditorOpen.exchange(true)) return kEditorBusy;
  const OnExit closed([] { g_bEditorOpen = false; });
  g_dwEditorFlags = flags;
  ScriptEditorParams none{sizeof none};
  return Guarded([&] { return RunEditor(params ? *params : none, file, showCommand); });
}
