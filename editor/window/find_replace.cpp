// Find, Replace and Go To Line.
#include "editor/window/find_replace.h"

#include <richedit.h>

#include <algorithm>
#include <optional>

#include "editor/window/editor_message.h"
#include "platform/module.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "resources/editor_ids.h"

namespace talmic {
namespace {

constexpr WORD kMaxText = 256;
constexpr LONG kEndOfText = -1;
constexpr DWORD kSearchFlags = FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE;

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

CHARRANGE Selection(HWND edit) {
  CHARRANGE selection{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  return selection;
}

void SelectAndShow(HWND edit, CHARRANGE range) {
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

// Takes the wide message, as the edit window turns every ANSI search downward.
std::optional<CHARRANGE> Search(HWND edit, CHARRANGE range, const char* what, DWORD flags) {
  const std::wstring text = AnsiToWide(what);
  if (text.empty()) return {};
  FINDTEXTEXW search{.chrg = range, .lpstrText = text.c_str()};
  const auto searchParam = reinterpret_cast<LPARAM>(&search);
  if (SendMessageA(edit, EM_FINDTEXTEXW, flags & kSearchFlags, searchParam) < 0) return {};
  return search.chrgText;
}

// Selects the next occurrence beyond the selection; false when there is none.
bool FindTextInEdit(HWND edit, const FINDREPLACEA& block) {
  const CHARRANGE selection = Selection(edit);
  const CHARRANGE range = block.Flags & FR_DOWN ? CHARRANGE{selection.cpMax, kEndOfText}
                                                : CHARRANGE{selection.cpMin, 0};
  const auto found = Search(edit, range, block.lpstrFindWhat, block.Flags);
  if (found) SelectAndShow(edit, *found);
  return found.has_value();
}

bool SelectionMatches(HWND edit, const FINDREPLACEA& block) {
  const CHARRANGE selection = Selection(edit);
  const auto found = Search(edit, selection, block.lpstrFindWhat, block.Flags | FR_DOWN);
  return found && found->cpMin == selection.cpMin && found->cpMax == selection.cpMax;
}

// False when the selection is not an occurrence.
bool ReplaceOccurrence(HWND edit, const FINDREPLACEA& block) {
  if (!SelectionMatches(edit, block)) return false;
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(block.lpstrReplaceWith));
  return true;
}

// This and the next are false when nothing matched at all.
bool ReplaceAndFindNext(HWND edit, const FINDREPLACEA& block) {
  const bool replaced = ReplaceOccurrence(edit, block);
  return FindTextInEdit(edit, block) || replaced;
}

// Goes from the selection to the end unseen, or every page on the way would be coloured and drawn.
bool ReplaceAll(HWND edit, const FINDREPLACEA& block) {
  const bool visible = IsWindowVisible(edit);  // turning drawing back on shows a hidden window
  if (visible) SendMessageA(edit, WM_SETREDRAW, FALSE, 0);
  const OnExit showResult([=] {
    if (visible) SendMessageA(edit, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  });
  bool replaced = ReplaceOccurrence(edit, block);
  while (FindTextInEdit(edit, block)) replaced |= ReplaceOccurrence(edit, block);
  return replaced;
}

// Lines count from 1; a number outside the text means its first or last line.
void GoToLine(HWND edit, UINT line) {
  const UINT lineCount = std::max<LRESULT>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
  const LONG start = SendMessageA(edit, EM_LINEINDEX, std::clamp(line, 1u, lineCount) - 1, 0);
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
    if (&block == &g_findBlock) g_dwFindFlags = block.Flags & kSearchFlags;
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
