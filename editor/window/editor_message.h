// How the editor names itself and tells the user of a failure.
#pragma once

#include <windows.h>

#include <string>

namespace talmic {

inline constexpr char kEditorTitle[] = "Verdane Talmic Script Editor";

inline void EditorMessageBox(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), kEditorTitle, MB_ICONEXCLAMATION);
}

}  // namespace talmic
