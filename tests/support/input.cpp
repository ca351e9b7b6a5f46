#include "tests/support/input.h"

#include <ranges>

namespace talmic::test {
namespace {

void Strike(WORD key, DWORD flags) {
  // Without this flag they are the keys of the number pad.
  if (key >= VK_PRIOR && key <= VK_DELETE) flags |= KEYEVENTF_EXTENDEDKEY;
  const WORD scanCode = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  INPUT input{.type = INPUT_KEYBOARD, .ki = {.wVk = key, .wScan = scanCode, .dwFlags = flags}};
  SendInput(1, &input, sizeof input);
}

}  // namespace

void QueueKeys(std::initializer_list<WORD> keys) {
  for (const WORD key : keys) Strike(key, 0);
  for (const WORD key : std::views::reverse(keys)) Strike(key, KEYEVENTF_KEYUP);
}

void QueueText(std::string_view text) {
  for (const char character : text) {
    // Asked for a parenthesis, the X keyboard map names a key that types nothing.
    const bool parenthesis = character == '(' || character == ')';
    const SHORT key = parenthesis ? (character == '(' ? '9' : '0') : VkKeyScanA(character);
    const bool shifted = parenthesis || HIBYTE(key) & 1;
    shifted ? QueueKeys({VK_SHIFT, LOBYTE(key)}) : QueueKeys({LOBYTE(key)});
  }
}

void QueueMouse(HWND window, POINT point, std::initializer_list<DWORD> buttons) {
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  for (const DWORD button : buttons) {
    INPUT input{.type = INPUT_MOUSE, .mi = {.dwFlags = button}};
    SendInput(1, &input, sizeof input);
  }
}

}  // namespace talmic::test
