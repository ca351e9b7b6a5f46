// The tip that shows where the mouse rests.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/handles.h"

namespace talmic {

// A tooltip with one tool, which follows the mouse over a window.
class HoverTip {
 public:
  void Create(HWND owner);
  void Destroy() { m_hToolTip.reset(); }

  // Tells the tooltip of a WM_MOUSEMOVE and what to say there; with no text it says nothing.
  void Follow(WPARAM keys, LPARAM point, const std::string& text);

 private:
  void SendTool(UINT message);

  Unique<HWND, DestroyWindow> m_hToolTip;
  TTTOOLINFOA m_tool{};
  std::string m_text;
};

}  // namespace talmic
