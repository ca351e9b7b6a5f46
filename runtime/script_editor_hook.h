// The way from the ScriptEditor built-in up to the editor application.
#pragma once

namespace talmic {

// Runs the editor on a file, or on a new text when the path is empty, until the user closes it.
// The editor sets this once, while the library loads.
inline void (*g_pfnRunScriptEditor)(const char* path) = nullptr;

}  // namespace talmic
