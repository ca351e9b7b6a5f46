// The editor's run: its context, from compiling to the end, driven through the public interface.
#include "editor/app/run_commands.h"

#include "editor/window/editor_message.h"
#include "editor/window/script_edit.h"
#include "platform/guard.h"
#include "platform/handles.h"
#include "platform/probe.h"
#include "platform/scope.h"
#include "platform/text.h"

namespace talmic {
namespace {

constexpr size_t kWatchTextSize = 80;

using UniqueContext = Unique<TalContext, talFreeContext>;
using RunFunction = HRESULT(WINAPI*)(TalContext context, int* piece, int* line);

TalContext g_hEditorContext = nullptr;
void(CALLBACK* g_pfnEndRun)(TalContext) = nullptr;  // of the record last used
bool g_bExecuting = false;
bool g_bStopWanted = false;

void RegisterCallbacks(TalContext context, const ScriptEditorParams& params) {
  if (g_dwEditorFlags & TAL_EDITOR_WIDE_CALLBACKS) {
    talRegisterOutputCallbackW(context, params.pfnOutput);
    talRegisterGetProcAddrCallbackW(context, params.pfnGetProcAddrW);
  } else {
    talRegisterOutputCallbackA(context, params.pfnOutput);
    talRegisterGetProcAddrCallbackA(context, params.pfnGetProcAddr);
  }
  talRegisterUndefFuncCallbackA(context, params.pfnUndefFunc);
}

HRESULT EditorCreateContext(ScriptEditorParams& params, HWND edit, UniqueContext& context) {
  if (!params.pszName) params.pszName = kEditorTitle;
  TalContext created = nullptr;
  HRESULT hr = talCreateContextA(params.pszName, nullptr, edit, &created);
  if (FAILED(hr)) return hr;
  context.reset(created);
  talSetUserParam(created, params.dwUserParam);
  talSetOption(created, params.dwOptions, TRUE);

  CComPtr2<ITypeLib> library;
  hr = LoadEditorTypeLib(params, library);
  if (library) hr = talAddTypeLibReference(created, library.Get());
  if (FAILED(hr)) return hr;

  RegisterCallbacks(created, params);
  // The context takes over a reference, and the record's own must last for the next run.
  talSetDefaultDispatch(created, 0, CComPtr2(params.pDispatch).Detach());
  return params.pszText && *params.pszText ? talAppendTextA(created, params.pszText) : S_OK;
}

// The engine itself reports errors in the script.
HRESULT EditorCompileScript(ScriptEditorParams& params, HWND edit) {
  UniqueContext context;
  HRESULT hr = EditorCreateContext(params, edit, context);
  if (FAILED(hr) && g_dwEditorFlags == TAL_EDITOR_SHOW_FAILURES) {
    ShowFailure(hr, "Verdane Talmic", "Error running script");
  }
  if (SUCCEEDED(hr)) hr = talAppendEditWindow(context.get(), edit);
  if (SUCCEEDED(hr)) hr = talCompile(context.get());
  if (SUCCEEDED(hr) && params.pfnAfterCompile) hr = params.pfnAfterCompile(context.get());
  if (SUCCEEDED(hr)) g_hEditorContext = context.release();
  context.reset();
  SendMessageA(edit, EDM_ATTACHCONTEXT, reinterpret_cast<WPARAM>(g_hEditorContext), 0);
  return hr;
}

HRESULT BeginOrResume(ScriptEditorParams& params, HWND edit, RunFunction begin,
                      RunFunction resume) {
  const ScopedValue executing(g_bExecuting, true);
  if (HasEditorRun()) return resume(g_hEditorContext, nullptr, nullptr);
  const HRESULT hr = EditorCompileScript(params, edit);
  return FAILED(hr) ? hr : begin(g_hEditorContext, nullptr, nullptr);
}

// Takes the run to its next pause or to its end.
HRESULT Advance(ScriptEditorParams& params, HWND edit, RunFunction begin, RunFunction resume) {
  if (g_bExecuting) return kEditorBusy;
  g_pfnEndRun = params.pfnEndRun;
  g_bStopWanted = false;
  HRESULT hr = BeginOrResume(params, edit, begin, resume);
  if (hr == S_SCRIPT_PAUSED && g_bStopWanted) hr = S_SCRIPT_END;
  if (hr != S_SCRIPT_PAUSED) EditorStopScript();
  return hr;
}

HRESULT Step(ScriptEditorParams& params, HWND edit, RunFunction step) {
  const HRESULT hr = Advance(params, edit, step, step);
  InvalidateRect(edit, nullptr, FALSE);
  return hr;
}

HRESULT WINAPI Execute(TalContext context, int*, int*) { return talExecute(context); }

}  // namespace

bool HasEditorRun() { return g_hEditorContext != nullptr; }

bool IsEditorScriptExecuting() { return g_bExecuting; }

HRESULT EditorStartScript(ScriptEditorParams& params, HWND edit) {
  return Advance(params, edit, Execute, talDebugGo);
}

HRESULT EditorStepInto(ScriptEditorParams& params, HWND edit) {
  return Step(params, edit, talDebugStepInto);
}

HRESULT EditorStepOver(ScriptEditorParams& params, HWND edit) {
  return Step(params, edit, talDebugStep);
}

void EditorStopScript() {
  if (g_bExecuting) {
    g_bStopWanted = true;
    return;
  }
  const UniqueContext context(std::exchange(g_hEditorContext, nullptr));
  if (!context || !g_pfnEndRun) return;
  // No new run may take the edit window before this one has let go of it.
  const ScopedValue executing(g_bExecuting, true);
  g_pfnEndRun(context.get());
}

void EditorQuickWatch(HWND edit) {
  char value[kWatchTextSize] = "";
  const auto scriptEdit = GetScriptEdit(edit);
  if (scriptEdit && HasEditorRun()) {
    const std::string name = WideToAnsi(scriptEdit->WatchedText());
    talGetVarValueStringA(g_hEditorContext, name.c_str(), value, sizeof value);
  }
  MessageBoxA(edit, value, "Talmic Quick Watch", MB_OK);
}

HRESULT ProbeEditorParams(const ScriptEditorParams* params) {
  Probe probe;
  if (!params) return S_OK;
  const bool hasPath =
      probe.CanRead(params, sizeof params->cbSize) && params->cbSize == sizeof *params;
  const size_t size = hasPath ? sizeof *params : offsetof(ScriptEditorParams, pszTypeLib);
  const auto isText = [&](const char* text) { return !text || probe.TextLength(text); };
  const bool sound = probe.CanWrite(params, size) && isText(params->pszName) &&
                     isText(params->pszText) && (!hasPath || isText(params->pszTypeLib));
  if (!sound) return E_INVALIDARG;
  return FirstFailure({Callback(params->pfnGetProcAddr), Callback(params->pfnOutput),
                       Callback(params->pfnUndefFunc), Callback(params->pfnAfterCompile),
                       Callback(params->pfnEndRun), Callback(params->pfnAbout),
                       OptionalObject(params->pDispatch, kDispatchMethods)});
}

HRESULT LoadEditorTypeLib(const ScriptEditorParams& params, CComPtr2<ITypeLib>& library) {
  // The path is the last field, which the records of older hosts lack.
  if (params.cbSize != sizeof params || !params.pszTypeLib) return S_FALSE;
  return LoadTypeLib(AnsiToWide(params.pszTypeLib).c_str(), library.Put());
}

void ShowFailure(HRESULT hr, const char* title, const char* fallback) {
  char text[1024];
  const bool known = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, hr, 0, text, sizeof text, nullptr);
  MessageBoxA(GetFocus(), known ? text : fallback, title, MB_ICONEXCLAMATION);
}

}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talStartScript(ScriptEditorParams* params, HWND editWindow, DWORD) {
  if (FAILED(ProbeEditorParams(params))) return E_INVALIDARG;
  ScriptEditorParams none{};
  return GuardedOr(DISP_E_EXCEPTION,
                   [&] { return EditorStartScript(params ? *params : none, editWindow); });
}
