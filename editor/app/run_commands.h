// Running and debugging the text of an edit window. The process has one run at a time, which lasts
// from the first Start or step until the script ends or is ended.
#pragma once

#include "platform/com_ptr.h"
#include "runtime/script_editor_hook.h"
#include "talmic.h"

namespace talmic {

// The flags of the latest talScriptEditor.
inline DWORD g_dwEditorFlags = 0;

bool HasEditorRun();

// True within the script's own calls: its message boxes and dialogs, and the host's callbacks.
bool IsEditorScriptExecuting();

// Each goes on with the run, or compiles the window's text as `params` asks and begins one. The
// run is kept only when the result is S_SCRIPT_PAUSED.
HRESULT EditorStartScript(ScriptEditorParams& params, HWND edit);
HRESULT EditorStepInto(ScriptEditorParams& params, HWND edit);
HRESULT EditorStepOver(ScriptEditorParams& params, HWND edit);

// Ends the run; one that is executing, as soon as it pauses.
void EditorStopScript();

// Shows the value of the selected variable, or of the one at the caret.
void EditorQuickWatch(HWND edit);

// S_OK for null or a record that can be used with all that it points to, else E_INVALIDARG. An
// older host's record lacks the type library's path, its last field.
HRESULT ProbeEditorParams(const ScriptEditorParams* params);

// S_FALSE and no library when the record names none.
HRESULT LoadEditorTypeLib(const ScriptEditorParams& params, CComPtr2<ITypeLib>& library);

// Shows the system's text for a failure, or `fallback` when it has none.
void ShowFailure(HRESULT hr, const char* title, const char* fallback);

}  // namespace talmic
