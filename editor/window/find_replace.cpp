// Find, Replace and Go To Line.
#include "editor/window/find_replace.h"

#include <richedit.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "editor/window/editor_message.h"
#include "editor/window/script_edit.h"
#include "platform/module.h"
#include "platform/text.h"
#include "resources/editor_ids.h"

namespace talmic {
namespace {

constexpr WORD kMaxText = 256;
constexpr int kEndOfText = -1;
constexpr DWORD kMatchFlags = FR_WHOLEWORD | FR_MATCHCASE;

char g_szFindText[kMaxText];
char g_szReplaceText[kMaxText];

// Of the Find dialog's last search. A closing dialog may wipe those in its block.
DWORD g_dwFindFlags = FR_DOWN;

FINDREPLACEA g_findBlock;
FINDREPLACEA g_replaceBlock;

UINT_PTR CALLBACK FindReplaceHookProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  // A dialog that goes down with its owner sends no FR_DIALOGTERM.
  if (message == WM_DESTROY && dialog == g_hFindDlg) g_hFindDlg = nullptr;
  return message == WM_INITDIALOG;
}

FINDREPLACEA NewBlock(HWND owner, DWORD searchFlags) {
  return {.lStructSize = sizeof(FINDREPLACEA),
          .hwndOwner = owner,
          .Flags = searchFlags | FR_ENABLEHOOK,
          .lpstrFindWhat = g_szFindText,
          .lpstrReplaceWith = g_szReplaceText,
          .wFindWhatLen = kMaxText,
          .wReplaceWithLen = kMaxText,
          .lpfnHook = FindReplaceHookProc};
}

TextRange Selection(HWND edit) {
  CHARRANGE selection{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  return {selection.cpMin, selection.cpMax};
}

void SelectAndShow(HWND edit, TextRange range) {
  CHARRANGE selection{range.start, range.end};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

// Goes from the range's start to its end; `direction` is FR_DOWN or 0. It takes the wide message,
// as the edit window turns every ANSI search downward.
std::optional<TextRange> Search(HWND edit, TextRange range, const FINDREPLACEA& block,
                                DWORD direction) {
  const std::wstring text = AnsiToWide(block.lpstrFindWhat);
  if (text.empty()) return {};
  FINDTEXTEXW search{.chrg = {range.start, range.end}, .lpstrText = text.c_str()};
  const DWORD flags = (block.Flags & kMatchFlags) | direction;
  if (SendMessageA(edit, EM_FINDTEXTEXW, flags, reinterpret_cast<LPARAM>(&search)) < 0) return {};
  return TextRange{search.chrgText.cpMin, search.chrgText.cpMax};
}

// Selects the next occurrence beyond the selection; false when there is none.
bool FindTextInEdit(HWND edit, const FINDREPLACEA& block) {
  const TextRange selection = Selection(edit);
  const auto found = block.Flags & FR_DOWN
                         ? Search(edit, {selection.end, kEndOfText}, block, FR_DOWN)
                         : Search(edit, {selection.start, 0}, block, 0);
  if (found) SelectAndShow(edit, *found);
  return found.has_value();
}

// The selection, if it is an occurrence and no more.
std::optional<TextRange> SelectedOccurrence(HWND edit, const FINDREPLACEA& block) {
  const TextRange selection = Selection(edit);
  if (Search(edit, selection, block, FR_DOWN) != selection) return {};
  return selection;
}

void Replace(HWND edit, std::span<const TextRange> occurrences, const FINDREPLACEA& block) {
  const auto scriptEdit = GetScriptEdit(edit);
  if (scriptEdit && scriptEdit->ReplaceRanges(occurrences, AnsiToWide(block.lpstrReplaceWith)))
    return;
  MessageBeep(MB_OK);
}

// This and the next are false when nothing matched at all.
bool ReplaceAndFindNext(HWND edit, const FINDREPLACEA& block) {
  const auto selected = SelectedOccurrence(edit, block);
  if (selected) Replace(edit, {&*selected, 1}, block);
  return FindTextInEdit(edit, block) || selected;
}

// Goes from the selection to the end of the text.
bool ReplaceAll(HWND edit, const FINDREPLACEA& block) {
  std::vector<TextRange> occurrences;
  int from = SelectedOccurrence(edit, block) ? Selection(edit).start : Selection(edit).end;
  while (const auto found = Search(edit, {from, kEndOfText}, block, FR_DOWN)) {
    occurrences.push_back(*found);
    from = found->end;
  }
  if (occurrences.empty()) return false;
  Replace(edit, occurrences, block);
  return true;
}

// Lines count from 1; a number outside the text means its first or last line.
void GoToLine(HWND edit, UINT line) {
  const UINT lineCount = std::max<LRESULT>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
  const int start = SendMessageA(edit, EM_LINEINDEX, std::clamp(line, 1u, lineCount) - 1, 0);
  SelectAndShow(edit, {start, start});
}

INT_PTR CALLBACK GotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  const int button = LOWORD(wParam);
  if (message != WM_COMMAND || (button != IDOK && button != IDCANCEL)) return FALSE;
  if (button == IDOK) {
    const auto edit = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
    GoToLine(edit, GetDlgItemInt(dialog, IDC_LINE_NUMBER, nullptr, FALSE));
  }
  EndDialog(dialog, button);
  return TRUE;
}

}  // namespace

UINT FindReplaceMessage() {
  static const UINT message = RegisterWindowMessageA("commdlg_FindReplace");
  return message;
}

LRESULT OnFindReplaceMessage(HWND edit, const FINDREPLACEA& block) {
  bool matched = true;
  if (block.Flags & FR_DIALOGTERM) {
    g_hFindDlg = nullptr;
  } else if (block.Flags & FR_FINDNEXT) {
    if (&block == &g_findBlock) g_dwFindFlags = block.Flags & (FR_DOWN | kMatchFlags);
    matched = FindTextInEdit(edit, block);
  } else if (block.Flags & FR_REPLACEALL) {
    matched = ReplaceAll(edit, block);
  } else if (block.Flags & FR_REPLACE) {
    matched = ReplaceAndFindNext(edit, block);
  }
  if (!matched) EditorMessageBox(g_hFindDlg, "Text not found!");
  return 0;
}

void EditorShowFindDialog(HWND owner) {
  if (g_hFindDlg) return;
  g_findBlock = NewBlock(owner, g_dwFindFlags);
  g_hFindDlg = FindTextA(&g_findBlock);
}

void EditorShowReplaceDialog(HWND owner) {
  if (g_hFindDlg) return;
  g_replaceBlock = NewBlock(owner, FR_DOWN);
  g_hFindDlg = ReplaceTextA(&g_replaceBlock);
}

void EditorFindNext(HWND edit) { FindTextInEdit(edit, NewBlock(edit, g_dwFindFlags)); }

void EditorGoToLine(HWND edit) {
  DialogBoxParamA(g_hInstance, "GotoLineDlg", edit, GotoLineDlgProc,
                  reinterpret_cast<LPARAM>(edit));
}

}  // namespace talmic
