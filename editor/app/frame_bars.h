// The toolbar above the editor's text and the status bar below it.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace talmic {

class FrameBars {
 public:
  void Create(HWND frame);

  // Places the bars in a client area of this size; the result is what is left between them.
  RECT Arrange(int width, int height);

  bool IsToolbarShown() const;
  void ToggleToolbar();

  void EditorShowCaretPosition(HWND edit);

  // Takes the parameters of WM_MENUSELECT.
  void EditorMenuHelp(HMENU menuBar, WPARAM wParam, LPARAM lParam);

 private:
  HWND m_hToolbar = nullptr;
  HWND m_hStatusBar = nullptr;
};

// A button's tip is the help text of its command.
void FillButtonTip(NMTBGETINFOTIPA& request);

}  // namespace talmic
