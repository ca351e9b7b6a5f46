// What the edit window adds to the rich edit's keys: shortcuts, indents, and tidying up the line
// that the caret leaves.
#include <algorithm>

#include "editor/window/find_replace.h"
#include "editor/window/script_edit.h"

namespace talmic {
namespace {

constexpr std::wstring_view kBlanks = L" \t";

bool IsHeld(int key) { return GetKeyState(key) < 0; }

// Stops short of the left and right forms of Shift, Ctrl and Alt, which would count twice.
int CountKeysDown() {
  constexpr BYTE kDown = 0x80;
  BYTE states[256];
  if (!GetKeyboardState(states)) return 0;
  return std::count_if(states, states + VK_F24, [](BYTE state) { return state & kDown; });
}

bool ContinuesWord(WPARAM character) {
  const auto within = [&](WPARAM low, WPARAM high) {
    return character >= low && character <= high;
  };
  return within('0', '9') || within('A', 'Z') || within('a', 'z');
}

UINT CallTipFlagsAfter(WPARAM character) {
  if (character == ' ' || character == '(' || character == ',') return kColorShowCallTip;
  return character == ')' ? UINT{kColorUpdateCallTip} : 0;
}

std::wstring GetLineIndent(std::wstring_view line) {
  return std::wstring(line.substr(0, line.find_first_not_of(kBlanks)));
}

void Indent(std::wstring& line) { line.insert(0, L"\t"); }

void Outdent(std::wstring& line) {
  if (line.find_first_of(kBlanks) == 0) line.erase(0, 1);
}

}  // namespace

LRESULT CScriptEdit::OnKeyDown(WPARAM key, LPARAM keyData) {
  m_nKeysDown = CountKeysDown();
  if (m_nKeysDown == 2 && IsHeld(VK_CONTROL) && OnShortcut(key)) return 0;

  // Whichever key takes the caret off the line being typed, that line gets its colours back.
  if (m_nPlainLine != kNoLine) m_bColorsDue = true;

  switch (key) {
    case VK_RETURN:
      OnEnter(keyData);
      return 0;
    case VK_F3:
      EditorFindNext(m_hWnd);
      return 0;
    case VK_BACK:
    case VK_DELETE:
      if (ForwardEdit(WM_KEYDOWN, key, keyData)) OnTyped(0);
      return 0;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (m_nKeysDown == 1) return OnArrow(key, keyData);
      break;
    case VK_TAB:
      if (m_nKeysDown == 2 && IsHeld(VK_SHIFT)) EditSelectedLines(Outdent);
      break;
    case VK_ESCAPE:
      HidePopups();
      break;
  }
  m_text.Send(WM_KEYDOWN, key, keyData);
  return 0;
}

bool CScriptEdit::OnShortcut(WPARAM key) {
  // clang-format off
  switch (key) {
    case 'C':    OnCopy();                      return true;
    case 'X':    OnCut();                       return true;
    case 'V':    OnPaste();                     return true;
    case 'Z':    m_text.Send(EM_UNDO);          return true;
    case 'F':
    case VK_F3:  EditorShowFindDialog(m_hWnd);  return true;
  }
  // clang-format on
  return false;
}

LRESULT CScriptEdit::OnArrow(WPARAM key, LPARAM keyData) {
  const bool vertical = key == VK_UP || key == VK_DOWN;
  if (vertical && m_hMemberList) return SendMessageA(m_hMemberList, WM_KEYDOWN, key, keyData);

  const int line = m_text.CaretLine();
  m_text.Send(WM_KEYDOWN, key, keyData);
  if (vertical || m_text.CaretLine() != line) {
    OnLineLeft(line);
  } else if (WordAtCaret().empty()) {
    HidePopups();
  }
  return 0;
}

void CScriptEdit::OnEnter(LPARAM keyData) {
  if (m_hMemberList) InsertSelectedMember();
  HidePopups();
  const int start = m_text.Selection().start;
  const TextLines& text = m_text.Lines();
  const int line = text.LineOf(start);
  const std::wstring indent = GetLineIndent(text.Text({text.Line(line).start, start}));

  // The break and its indent are one edit. And with Shift the rich edit would only break the line
  // on the screen, and leave it whole for the compiler and in the file.
  if (!m_text.IsReadOnly() && (!indent.empty() || IsHeld(VK_SHIFT))) {
    m_text.ReplaceSelection(L'\r' + indent);
    m_text.Send(EM_SCROLLCARET);
  } else if (!ForwardEdit(WM_KEYDOWN, VK_RETURN, keyData)) {
    return;
  }
  OnLineLeft(line);
}

void CScriptEdit::OnChar(WPARAM character, LPARAM keyData) {
  if (character == VK_TAB && OnTab()) return;
  if (m_hMemberList && character >= ' ' && !ContinuesWord(character)) InsertSelectedMember();

  if (ForwardEdit(WM_CHAR, character, keyData)) OnTyped(CallTipFlagsAfter(character));
  if (character == VK_BACK && m_hMemberList) ShowMemberList();
}

// False when the tab is to be typed.
bool CScriptEdit::OnTab() {
  if (m_hMemberList) {
    InsertSelectedMember();
    return true;
  }
  if (m_nKeysDown == 2 && IsHeld(VK_SHIFT)) return true;

  const LineSpan lines = m_text.Lines().LinesOf(m_text.Selection());
  if (m_nKeysDown != 1 || lines.first == lines.last) return false;
  EditSelectedLines(Indent);
  return true;
}

// Whether the message changed the text.
bool CScriptEdit::ForwardEdit(UINT message, WPARAM wParam, LPARAM lParam) {
  const unsigned before = m_nEdits;
  m_text.Send(message, wParam, lParam);
  return m_nEdits != before;
}

// Edits the lines that have a selected character, or the caret, in one step, and selects them.
void CScriptEdit::EditSelectedLines(void (*edit)(std::wstring& line)) {
  if (m_text.IsReadOnly()) return;
  const TextLines& text = m_text.Lines();
  const TextRange selection = m_text.Selection();
  const LineSpan lines =
      text.LinesOf({selection.start, std::max(selection.start, selection.end - 1)});

  std::wstring edited;
  for (int number = lines.first; number <= lines.last; ++number) {
    std::wstring line(text.Text(text.WholeLines({number, number})));
    edit(line);
    edited += line;
  }
  m_text.Select(text.WholeLines(lines));
  if (edited == text.Text(text.WholeLines(lines))) return;
  m_text.ReplaceSelection(edited);
  m_text.Select(text.WholeLines(lines));
}

void CScriptEdit::OnKillFocus(HWND newFocus) {
  if (!newFocus || newFocus != m_hMemberList) HidePopups();
  if (newFocus && newFocus == GetParent(m_hWnd)) OnColorize(tomLine, kColorFixKeywords);
}

}  // namespace talmic
