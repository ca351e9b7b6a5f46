// Real key strokes and mouse moves, which reach whichever window has the focus or is under the
// mouse. They wait in the message queue of that window's thread until it takes them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace talmic::test {

// Holds the keys down in turn and lets them go in reverse: {VK_SHIFT, VK_F8}.
void QueueKeys(std::initializer_list<WORD> keys);

// Strikes the keys that give the text; "\r" is Enter.
void QueueText(std::string_view text);

// Moves the mouse to a point of a window's client area, then does `buttons` (MOUSEEVENTF_ bits).
void QueueMouse(HWND window, POINT point, std::initializer_list<DWORD> buttons = {});

}  // namespace talmic::test
