// Find, Replace and Go To Line. One modeless dialog, and one text to find, serve every edit window
// of the process.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace talmic {

// The open Find or Replace dialog, or null.
inline HWND g_hFindDlg = nullptr;

// The message by which the dialogs ask their owner to search; its lParam is their FINDREPLACE.
UINT FindReplaceMessage();
LRESULT OnFindReplaceMessage(HWND edit, const FINDREPLACEA& block);

// Neither opens while a dialog is open.
void EditorShowFindDialog(HWND owner);
void EditorShowReplaceDialog(HWND owner);

// Searches again as the Find dialog last did.
void EditorFindNext(HWND edit);

void EditorGoToLine(HWND edit);

}  // namespace talmic
