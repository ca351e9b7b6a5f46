// What the edit window adds to the rich edit's mouse: the context menu and the hover tips.
#include <windowsx.h>

#include <cwctype>

#include "editor/window/function_info.h"
#include "editor/window/script_edit.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace talmic {
namespace {

constexpr size_t kMaxTipLength = 255;
constexpr int kValueSize = 80;

// The other items of the context menu are numbered as the messages that do the same.
constexpr UINT kListMembersCommand = 0xF4;

}  // namespace

void CScriptEdit::OnLButtonDown(WPARAM keys, LPARAM point) {
  HidePopups();
  const int line = m_text.CaretLine();
  m_text.Send(WM_LBUTTONDOWN, keys, point);
  if (m_text.CaretLine() != line) OnLineLeft(line);
}

void CScriptEdit::OnLButtonDblClk(WPARAM keys, LPARAM point) {
  m_text.Send(WM_LBUTTONDBLCLK, keys, point);
  const TextRange word = m_text.Selection();
  std::wstring_view text = m_text.Lines().Text(word);
  while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
  m_text.Select({word.start, word.start + static_cast<int>(text.size())});
}

void CScriptEdit::OnRButtonDown(WPARAM keys, LPARAM point) {
  HidePopups();
  m_text.Send(WM_RBUTTONDOWN, keys, point);

  // A click elsewhere takes the caret there; one on the selection keeps it for Cut and Copy.
  const TextRange selection = m_text.Selection();
  const POINT click{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  if (selection.Contains(m_text.CharacterAt(click))) return;
  const int position = m_text.PositionAt(click);
  m_text.Select({position, position});
}

void CScriptEdit::ShowEditContextMenu(POINT point) {
  const UINT withSelection = m_text.Selection().IsEmpty() ? MF_GRAYED : MF_ENABLED;
  const UINT withClipboard = IsClipboardFormatAvailable(CF_TEXT) ? MF_ENABLED : MF_GRAYED;
  const UniqueMenu menu(CreatePopupMenu());
  AppendMenuA(menu.get(), withSelection, WM_CUT, "Cu&t");
  AppendMenuA(menu.get(), withSelection, WM_COPY, "&Copy");
  AppendMenuA(menu.get(), withClipboard, WM_PASTE, "&Paste");
  AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu.get(), MF_ENABLED, kListMembersCommand, "List Properties/Met&hods");
  AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu.get(), MF_ENABLED, EDM_BREAKPOINTOP, "&Toggle Breakpoint");

  ClientToScreen(m_hWnd, &point);
  const UINT command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NOANIMATION, point.x, point.y,
                                      0, m_hWnd, nullptr);
  if (command == kListMembersCommand) {
    SetFocus(m_hWnd);
    ShowMemberList();
  } else if (command != 0) {
    HandleMessage(command, iopToggle, kCaretLine);
  }
}

void CScriptEdit::OnMouseMove(WPARAM keys, LPARAM point) {
  const bool resting = !m_hCallTip && !(keys & MK_LBUTTON);
  const std::wstring tip = resting ? HoverText({GET_X_LPARAM(point), GET_Y_LPARAM(point)}) : L"";
  m_hoverTip.Follow(keys, point, WideToAnsi(tip.substr(0, kMaxTipLength)));
  if (tip.empty()) m_text.Send(WM_MOUSEMOVE, keys, point);
}

// Tells of the selection, or else of the name, under the mouse.
std::wstring CScriptEdit::HoverText(POINT point) {
  const TextLines& text = m_text.Lines();
  TextRange range = m_text.Selection();
  const int position = m_text.CharacterAt(point);
  if (!range.Contains(position)) range = text.WordAt(position, kAlsoInNames);
  if (!range.Contains(position) || range.end >= text.Length()) return {};
  const std::wstring name(text.Text(range));
  if (m_hContext) return ValueTip(name);
  return FindCallTip(name.substr(0, name.find(L' ')), m_pTypeComp.Get());
}

std::wstring CScriptEdit::ValueTip(const std::wstring& name) {
  char value[kValueSize] = "";
  if (talGetVarValueStringA(m_hContext, WideToAnsi(name).c_str(), value, kValueSize) == E_HANDLE) {
    m_hContext = nullptr;
  }
  return *value ? name + L" = \"" + AnsiToWide(value) + L'"' : L"";
}

}  // namespace talmic
