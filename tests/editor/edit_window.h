// An edit window in a frame of its own, with the keyboard focus, as a host would make it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <richedit.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/window/edit_messages.h"
#include "tests/support/desktop.h"
#include "tests/support/input.h"
#include "tests/support/private_registry.h"

namespace talmic::test {

class EditWindow : public testing::Test {
 protected:
  using Lines = std::vector<int>;
  using Range = std::pair<int, int>;

  // The tests of a suite share the frame.
  static void SetUpTestSuite();
  static void TearDownTestSuite() { DestroyWindow(frame); }

  EditWindow();
  ~EditWindow() override;

  // The parameters may be numbers or pointers.
  template <typename W = int, typename L = int>
  LRESULT Send(UINT message, W wParam = 0, L lParam = 0) {
    return SendMessageA(edit, message, (WPARAM)wParam, (LPARAM)lParam);
  }

  // Lines end in "\n" both ways.
  void SetText(const std::string& text) { Send(WM_SETTEXT, 0, text.c_str()); }
  std::string Text();

  Range Selection();
  void Select(int start, int end) { Send(EM_SETSEL, start, end); }
  void GoToLine(int line);
  POINT PointOf(int position);

  // Each returns when the window has dealt with the input.
  void Press(std::initializer_list<WORD> keys);
  void TypeKeys(std::string_view text);
  void Mouse(int position, std::initializer_list<DWORD> buttons = {});

  // A letter for each character of a line: blue "k" for keyword, green "c", plain ".", other "?".
  std::string Colors(int line);

  Lines Bookmarks() { return MarkedLines(EDM_ENUMBOOKMARKS); }
  Lines Breakpoints() { return MarkedLines(EDM_ENUMBREAKPOINTS); }
  COLORREF MarginColor(int line);

  static inline HWND frame;
  HWND edit;
  std::function<void()> onChange;  // called for each EN_CHANGE

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Lines MarkedLines(UINT message);

  const PrivateRegistry m_registry;
};

}  // namespace talmic::test
