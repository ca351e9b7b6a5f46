// The two windows that open below the text being typed: the call tip and the member list.
#include <algorithm>

#include "core/compiler/fragment_parser.h"
#include "editor/window/drawing.h"
#include "editor/window/function_info.h"
#include "editor/window/script_edit.h"
#include "platform/module.h"
#include "platform/text.h"

namespace talmic {
namespace {

constexpr int kCallTipId = 1;
constexpr DWORD kCallTipStyle = WS_CHILD | WS_BORDER | ES_READONLY | ES_CENTER;
constexpr int kCallTipPadding = 4;

constexpr int kMemberListId = 2;
constexpr DWORD kMemberListStyle = WS_CHILD | WS_VSCROLL | WS_BORDER | LBS_SORT | LBS_NOTIFY;
constexpr SIZE kMemberListSize{100, 140};
constexpr int kMemberListGap = 2;
constexpr WPARAM kFromTop = -1;

HWND CreatePopup(HWND parent, const char* className, int id, DWORD style, const char* text) {
  const HWND popup = CreateWindowA(className, text, style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(id), g_hInstance, nullptr);
  SendMessageA(popup, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
  return popup;
}

SIZE MeasureCallTip(HWND tip, std::string_view text) {
  const WindowDC dc(tip);
  const SelectedObject font(dc, GetStockObject(ANSI_VAR_FONT));
  SIZE extent{};
  TEXTMETRICA metrics{};
  GetTextExtentPoint32A(dc, text.data(), text.size(), &extent);
  GetTextMetricsA(dc, &metrics);
  return {extent.cx + 2 * metrics.tmAveCharWidth, extent.cy + kCallTipPadding};
}

LRESULT SendText(HWND list, UINT message, WPARAM wParam, const std::string& text) {
  return SendMessageA(list, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
}

void Destroy(HWND& popup) {
  if (popup) DestroyWindow(std::exchange(popup, nullptr));
}

}  // namespace

void CScriptEdit::HidePopups() {
  Destroy(m_hCallTip);
  Destroy(m_hMemberList);
}

// Shows it `gap` below a character, or as near to that as the window has room for.
void CScriptEdit::PlacePopup(HWND popup, int position, SIZE size, int gap) {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const POINT top = m_text.PointOf(position);
  const int below = top.y + m_nLineHeight + gap;
  const int above = top.y - gap - size.cy;
  const int x = std::max<int>(std::min(top.x, client.right - size.cx), kMarginWidth);
  const int y = below + size.cy > client.bottom && above >= 0 ? above : below;
  SetWindowPos(popup, HWND_TOP, x, y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CScriptEdit::UpdateCallTip(UINT flags) {
  const bool wanted = flags & kColorShowCallTip;
  if (!wanted && !m_hCallTip) return;

  const int caret = m_text.Caret();
  const TextLines& text = m_text.Lines();
  const int lineStart = text.Line(text.LineOf(caret)).start;
  const auto call = ParseFragment(text.Text({lineStart, caret}));
  if (!call && !wanted) HidePopups();
  if (!call || !(wanted || flags & kColorUpdateCallTip)) return;

  HidePopups();
  const std::wstring tip = FindCallTip(call->name, m_pTypeComp.Get());
  if (!tip.empty()) CreateCallTipWindow(WideToAnsi(tip), lineStart + call->offset);
}

void CScriptEdit::CreateCallTipWindow(const std::string& text, int position) {
  m_hCallTip = CreatePopup(m_hWnd, RICHEDIT_CLASSA, kCallTipId, kCallTipStyle, text.c_str());
  SetWindowLongA(m_hCallTip, GWL_EXSTYLE, 0);
  SendMessageA(m_hCallTip, EM_SETBKGNDCOLOR, FALSE, GetSysColor(COLOR_INFOBK));
  PlacePopup(m_hCallTip, position, MeasureCallTip(m_hCallTip, text), 0);
}

std::string CScriptEdit::WordAtCaret() {
  const int end = m_text.Selection().end;
  return WideToAnsi(m_text.Lines().Text(m_text.Lines().WordAt(end)));
}

void CScriptEdit::ShowMemberList() {
  HidePopups();
  m_hMemberList = CreatePopup(m_hWnd, WC_LISTBOXA, kMemberListId, kMemberListStyle, "");
  for (const std::wstring& name : BuiltinNames()) {
    SendText(m_hMemberList, LB_ADDSTRING, 0, WideToAnsi(name));
  }
  const TextRange word = m_text.Lines().WordAt(m_text.Selection().end);
  PlacePopup(m_hMemberList, word.start, kMemberListSize, kMemberListGap);
  FollowWordInMemberList();
}

// Selects the first item that begins with the word; failing that, scrolls to the most alike.
void CScriptEdit::FollowWordInMemberList() {
  std::string word = WordAtCaret();
  LRESULT item = word.empty() ? LB_ERR : SendText(m_hMemberList, LB_FINDSTRING, kFromTop, word);
  SendMessageA(m_hMemberList, LB_SETCURSEL, item, 0);
  while (item == LB_ERR && word.size() > 1) {
    word.pop_back();
    item = SendText(m_hMemberList, LB_FINDSTRING, kFromTop, word);
  }
  if (item != LB_ERR) SendMessageA(m_hMemberList, LB_SETTOPINDEX, item, 0);
}

void CScriptEdit::InsertSelectedMember() {
  const LRESULT item = SendMessageA(m_hMemberList, LB_GETCURSEL, 0, 0);
  if (item != LB_ERR && !m_text.IsReadOnly()) {
    std::string name(SendMessageA(m_hMemberList, LB_GETTEXTLEN, item, 0), '\0');
    SendMessageA(m_hMemberList, LB_GETTEXT, item, reinterpret_cast<LPARAM>(name.data()));
    m_text.Select(m_text.Lines().WordAt(m_text.Selection().end));
    m_text.ReplaceSelection(AnsiToWide(name));
  }
  Destroy(m_hMemberList);
}

void CScriptEdit::OnCommand(int id, int notification) {
  if (id != kMemberListId || !m_hMemberList) return;
  if (notification == LBN_SELCHANGE || notification == LBN_SELCANCEL) SetFocus(m_hWnd);
  if (notification == LBN_DBLCLK) {
    SetFocus(m_hWnd);
    InsertSelectedMember();
  }
}

}  // namespace talmic
