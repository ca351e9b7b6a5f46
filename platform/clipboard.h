// Plain text on the clipboard.
#pragma once

#include <windows.h>

#include <string>

namespace talmic {

// Replaces what the clipboard holds by the text, in its wide and its ANSI form.
bool SetClipboardText(HWND owner, const std::wstring& text);

// Empty when the clipboard holds no text or is in use.
std::wstring GetClipboardText(HWND owner);

}  // namespace talmic
