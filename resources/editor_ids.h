// Numbers shared by the editor's resources and its code.
#pragma once

// A command's number is also that of its help text in the status bar.
#define IDM_NEW 10
#define IDM_OPEN 11
#define IDM_SAVE 12
#define IDM_SAVE_AS 13
#define IDM_RECENT_FIRST 15
#define IDM_RECENT_LAST 18
#define IDM_EXIT 19
#define IDM_STEP_INTO 40
#define IDM_STEP_OVER 41
#define IDM_QUICK_WATCH 42
#define IDM_TOGGLE_BREAKPOINT 43
#define IDM_CLEAR_BREAKPOINTS 44
#define IDM_START 50
#define IDM_END 51
#define IDM_TOOLBAR 70
#define IDM_HELP 80
#define IDM_ABOUT 81
#define IDM_UNDO 200
#define IDM_REDO 201
#define IDM_CUT 202
#define IDM_COPY 203
#define IDM_PASTE 204
#define IDM_DELETE 205
#define IDM_SELECT_ALL 206
#define IDM_FIND 207
#define IDM_FIND_NEXT 208
#define IDM_REPLACE 209
#define IDM_GO_TO 210
#define IDM_TOGGLE_BOOKMARK 2111
#define IDM_NEXT_BOOKMARK 2112
#define IDM_PREVIOUS_BOOKMARK 2113
#define IDM_CLEAR_BOOKMARKS 2114

// Help texts of the menu bar's popups, in the bar's order.
#define IDS_FILE_MENU 101
#define IDS_EDIT_MENU 102
#define IDS_DEBUG_MENU 103
#define IDS_RUN_MENU 104

#define IDC_LINE_NUMBER 1000
#define IDC_VERSION 1001

#define IDB_EDIT_CONTROL 101
#define IDR_EDIT_CONTROL 102
