// The way from the ScriptEditor built-in up to the editor application.
#pragma once

#include <windows.h>

namespace talmic {

// The editor's answer to what cannot be done while it is open, or while the script that it runs is
// executing.
inline constexpr HRESULT kEditorBusy = __HRESULT_FROM_WIN32(ERROR_BUSY);

// Runs the editor on a file, or on a new text when the path is empty, until the user closes it, and
// answers as talScriptEditor does. The editor sets this once, while the library loads.
inline HRESULT (*g_pfnRunScriptEditor)(const char* path) = nullptr;

}  // namespace talmic
