// The editor's toolbar and status bar.
#include "editor/app/frame_bars.h"

#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/module.h"
#include "platform/rich_text.h"
#include "resources/editor_ids.h"

namespace talmic {
namespace {

constexpr UINT kToolbarId = 1;
constexpr UINT kStatusBarId = 2;
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

constexpr WPARAM kPositionPart = 1;
constexpr int kPositionPartWidth = 120;
constexpr int kToRightEdge = -1;

constexpr TBBUTTON Button(int image, int command) {
  return {image, command, TBSTATE_ENABLED, BTNS_BUTTON};
}

constexpr TBBUTTON kButtons[] = {
    Button(STD_FILENEW, IDM_NEW),   Button(STD_FILEOPEN, IDM_OPEN),
    Button(STD_FILESAVE, IDM_SAVE), {0, 0, TBSTATE_ENABLED, BTNS_SEP},
    Button(STD_CUT, IDM_CUT),       Button(STD_COPY, IDM_COPY),
    Button(STD_PASTE, IDM_PASTE),   Button(STD_UNDO, IDM_UNDO),
};

HWND EditorCreateToolbar(HWND frame) {
  return CreateToolbarEx(frame, kBarStyle | CCS_TOP | CCS_NODIVIDER | TBSTYLE_TOOLTIPS, kToolbarId,
                         STD_PRINT + 1, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, kButtons,
                         std::size(kButtons), 0, 0, 0, 0, sizeof(TBBUTTON));
}

HWND EditorCreateStatusBar(HWND frame) {
  return CreateStatusWindowA(kBarStyle | CCS_BOTTOM | SBARS_SIZEGRIP, "Ready", frame, kStatusBarId);
}

// Unlike IsWindowVisible, this holds before the frame is shown.
bool IsShown(HWND bar) { return GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE; }

int ShownHeight(HWND bar) {
  RECT bounds;
  return IsShown(bar) && GetWindowRect(bar, &bounds) ? bounds.bottom - bounds.top : 0;
}

}  // namespace

void FrameBars::Create(HWND frame) {
  InitCommonControls();
  m_hToolbar = EditorCreateToolbar(frame);
  m_hStatusBar = EditorCreateStatusBar(frame);
}

RECT FrameBars::Arrange(int width, int height) {
  SendMessageA(m_hToolbar, TB_AUTOSIZE, 0, 0);
  const int statusTop = height - ShownHeight(m_hStatusBar);
  MoveWindow(m_hStatusBar, 0, statusTop, width, height - statusTop, TRUE);
  const int edges[] = {width - kPositionPartWidth, kToRightEdge};
  SendMessageA(m_hStatusBar, SB_SETPARTS, std::size(edges), reinterpret_cast<LPARAM>(edges));
  return {0, ShownHeight(m_hToolbar), width, statusTop};
}

bool FrameBars::IsToolbarShown() const { return IsShown(m_hToolbar); }

void FrameBars::ToggleToolbar() { ShowWindow(m_hToolbar, IsToolbarShown() ? SW_HIDE : SW_SHOW); }

void FrameBars::EditorShowCaretPosition(HWND edit) {
  CHARRANGE selection{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));

  // Selecting everything takes in a paragraph mark beyond the end of the text.
  GETTEXTLENGTHEX inCharacters{.flags = GTL_NUMCHARS, .codepage = kUtf16CodePage};
  const LONG end =
      std::min(selection.cpMax,
               SendMessageA(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&inCharacters), 0));
  const int line = SendMessageA(edit, EM_EXLINEFROMCHAR, 0, end);
  const int column = end - SendMessageA(edit, EM_LINEINDEX, line, 0);
  char text[64];
  std::snprintf(text, sizeof text, "Ln %d, Col %d", line + 1, column + 1);
  SendMessageA(m_hStatusBar, SB_SETTEXTA, kPositionPart, reinterpret_cast<LPARAM>(text));
}

void FrameBars::EditorMenuHelp(HMENU menuBar, WPARAM wParam, LPARAM lParam) {
  // MenuHelp does not number popups alike everywhere, so it is given them as plain items.
  const bool isBarPopup = (HIWORD(wParam) & MF_POPUP) && reinterpret_cast<HMENU>(lParam) == menuBar;
  if (isBarPopup) wParam = MAKEWPARAM(IDS_FILE_MENU + LOWORD(wParam), 0);
  UINT noOffsets[4] = {};
  MenuHelp(WM_MENUSELECT, wParam, lParam, menuBar, g_hInstance, m_hStatusBar, noOffsets);
}

void FillButtonTip(NMTBGETINFOTIPA& request) {
  LoadStringA(g_hInstance, request.iItem, request.pszText, request.cchTextMax);
}

}  // namespace talmic
