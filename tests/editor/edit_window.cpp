/*
 * Gives each test a fresh edit window inside one frame that the suite shares, and turns keys,
 * clicks and messages into plain values that can be compared. The frame's user data points at the
 * current test, and through it FrameProc passes change notifications to onChange. Input is queued
 * first and then pumped on the same thread, so the window has handled it when the helper returns.
 * Lines count from 1 here and from 0 in the control's messages.
 */
#include "tests/editor/edit_window.h"

namespace talmic::test {

void EditWindow::SetUpTestSuite() {
  const WNDCLASSA frameClass{.lpfnWndProc = FrameProc, .lpszClassName = "EditWindowFrame"};
  RegisterClassA(&frameClass);
  frame = CreateWindowA(frameClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 20, 20, 600, 400,
                        nullptr, nullptr, nullptr, nullptr);
}

EditWindow::EditWindow() {
  constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                               ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;
  EXPECT_EQ(talInitTalmicEdit(0), S_OK);
  // Set before the edit window exists, because FrameProc follows this pointer at the first
  // EN_CHANGE.
  SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  edit = CreateWindowA(kEditWindowClass, "", kEditStyle, 0, 0, 600, 400, frame, nullptr, nullptr,
                       nullptr);
  Send(WM_SETFONT, GetStockObject(ANSI_FIXED_FONT));
  // A rich edit control sends no EN_CHANGE until its event mask asks for it.
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  EXPECT_TRUE(WaitFor([&] {
    SetForegroundWindow(frame);
    SetFocus(edit);
    PumpMessages();
    return GetForegroundWindow() == frame && GetFocus() == edit;
  }));
}

// Destroying a child changes the list, so the first child is asked for anew each time. If a test
// has destroyed its window already, the loop ends at once.
EditWindow::~EditWindow() {
  while (const HWND child = GetWindow(frame, GW_CHILD)) DestroyWindow(child);
}

LRESULT CALLBACK EditWindow::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* test = reinterpret_cast<EditWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The message is compared first, so what arrives while the frame is being created, before any
  // test has set the pointer, never touches it.
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && test->onChange) test->onChange();
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string EditWindow::Text() {
  std::string text = WindowText(edit);
  std::erase(text, '\r');
  return text;
}

EditWindow::Range EditWindow::Selection() {
  CHARRANGE range;
  Send(EM_EXGETSEL, 0, &range);
  return {range.cpMin, range.cpMax};
}

void EditWindow::GoToLine(int line) {
  const int start = Send(EM_LINEINDEX, line - 1);
  Select(start, start);
}

POINT EditWindow::PointOf(int position) {
  POINT point;
  Send(EM_POSFROMCHAR, &point, position);
  return point;
}

void EditWindow::Press(std::initializer_list<WORD> keys) {
  QueueKeys(keys);
  PumpMessages();
}

void EditWindow::TypeKeys(std::string_view text) {
  QueueText(text);
  PumpMessages();
}

void EditWindow::Mouse(int position, std::initializer_list<DWORD> buttons) {
  const POINT corner = PointOf(position);
  QueueMouse(edit, {corner.x + 1, corner.y + 5}, buttons);
  PumpMessages();
}

std::string EditWindow::Colors(int line) {
  // The control reports formats for the selection only, so each character is selected in turn and
  // the user's selection is put back at the end.
  const Range selection = Selection();
  const int start = Send(EM_LINEINDEX, line - 1);
  std::string letters(Send(EM_LINELENGTH, start), '?');
  for (int i = 0; i < std::ssize(letters); ++i) {
    CHARFORMATA format{.cbSize = sizeof format};
    Select(start + i, start + i + 1);
    Send(EM_GETCHARFORMAT, SCF_SELECTION, &format);
    if (format.crTextColor == RGB(0, 0, 0xFF)) letters[i] = 'k';
    if (format.crTextColor == RGB(0, 0x80, 0)) letters[i] = 'c';
    // Tested last, so that the automatic colour wins over whatever crTextColor holds.
    if (format.dwEffects & CFE_AUTOCOLOR) letters[i] = '.';
  }
  Select(selection.first, selection.second);
  return letters;
}

EditWindow::Lines EditWindow::MarkedLines(UINT message) {
  const IndicatorEnumProc collect = [](const IndicatorRecord* mark, LPARAM lines) CALLBACK {
    // A zero breakpoint line marks the record of a bookmark, whose line is in the other field.
    const int line = mark->nBreakpointLine ? mark->nBreakpointLine : mark->nBookmarkLineOrPiece;
    reinterpret_cast<Lines*>(lines)->push_back(line);
  };
  Lines lines;
  EXPECT_EQ(Send(message, collect, &lines), S_OK);
  return lines;
}

COLORREF EditWindow::MarginColor(int line) {
  // Lets a pending repaint happen before the pixel is read.
  PumpMessages();
  const HDC dc = GetDC(edit);
  const COLORREF color = GetPixel(dc, 9, PointOf(Send(EM_LINEINDEX, line - 1)).y + 6);
  ReleaseDC(edit, dc);
  return color;
}

}  // namespace talmic::test
