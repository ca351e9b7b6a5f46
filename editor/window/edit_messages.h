// The edit window as its users see it: the class name, the private messages and their records.
#pragma once

#include <windows.h>

#include "talmic.h"

namespace talmic {

// Registered by talInitTalmicEdit. The window notifies its parent as any rich edit does.
inline constexpr char kEditWindowClass[] = TAL_EDIT_CLASSA;

// Under HKEY_CURRENT_USER. The edit window keeps its tab width there but never creates the key.
inline constexpr char kEditorSettingsKey[] = "Software\\Verdane\\Talmic Script Editor";

// Each is commented as (wParam, lParam) -> result; what is left out is ignored, or answered with 0.
// The numbers below 0x100 are those of other controls' messages and mean this only to this class.
enum EditMessage : UINT {
  EDM_SHOWOPTIONS = 0xDD,          // asks the user for the tab width
  EDM_SAVEFILEA = 0xEA,            // (const char* path) -> HRESULT
  EDM_LOADFILEA = 0xEB,            // (const char* path) -> HRESULT
  EDM_SETTYPELIB = 0xEC,           // (ITypeLib*) -> HRESULT; its first type names host functions
  EDM_SETGETTEXTMODE = 0xED,       // (BOOL); TRUE: EM_GETHANDLE ends lines as WM_GETTEXT does
  EDM_CLEARALLBREAKPOINTS = 0xEE,  // -> HRESULT
  EDM_BREAKPOINTOP = 0xEF,         // (IndicatorOp, line or kCaretLine) -> line or a failure
  EDM_GETTABWIDTH = 0xF2,          // -> characters
  EDM_SETTABWIDTH = 0xF3,          // (characters); 0 is ignored
  EDM_GETTEXTSELECTION = 0xF7,     // -> ITextSelection*, which the caller releases
  EDM_COLORIZE = 0xF8,             // (tomLine or tomStory, ColorFlag bits)
  EDM_ENUMBREAKPOINTS = 0xF9,      // (IndicatorEnumProc, user value) -> HRESULT
  EDM_ATTACHCONTEXT = 0xFA,        // (context handle or 0, piece or 0 to keep it)
  EDM_SETLIVECOLORING = 0xFB,      // (BOOL); TRUE: colour the line at every key
  EDM_SETCOLORS = 0xFC,            // (bytes, const COLORREF* by colour class) -> the table
  EDM_SAVEFILE = 0xFD,             // (VARIANT* path) -> HRESULT
  EDM_LOADFILE = 0xFE,             // (VARIANT* path) -> HRESULT

  EDM_LOADFILEA_EX = 0x4201,       // (const char* path, 0) -> HRESULT
  EDM_SAVEFILEA_EX = 0x4202,       // (const char* path) -> HRESULT
  EDM_LOADFILEW = 0x4203,          // (const wchar_t* path, 0) -> HRESULT
  EDM_SAVEFILEW = 0x4204,          // (const wchar_t* path) -> HRESULT
  EDM_NEWFILE = 0x420A,            // -> HRESULT
  EDM_LOADFILE_EX = 0x420B,        // (VARIANT* path, MAKELONG(open flags, code page)) -> HRESULT
  EDM_SAVEFILE_EX = 0x420C,        // (VARIANT* path) -> HRESULT
  EDM_BOOKMARKOP = 0x4219,         // (IndicatorOp, line or kCaretLine) -> line or a failure
  EDM_CLEARALLBOOKMARKS = 0x421A,  // takes nothing
  EDM_ENUMBOOKMARKS = 0x421B,      // (IndicatorEnumProc, user value) -> HRESULT
};

// Lines count from 1; this stands for the line that the caret is on.
inline constexpr int kCaretLine = 0;

// What to do with the bookmark or breakpoint of a line.
enum IndicatorOp : UINT {
  iopToggle = 0,        // clears an active mark, and sets any other
  iopSet = 1,           // makes a missing or disabled mark active
  iopClear = 2,         // removes the mark
  iopEnable = 4,        // the same as iopSet
  iopDisable = 5,       // disables the mark, making it if it is missing
  iopNext = 6,          // finds the next marked line, going round at the end
  iopPrevious = 7,      // finds the previous one likewise
  iopGotoNext = 8,      // as iopNext, and moves the caret there
  iopGotoPrevious = 9,  // as iopPrevious, and moves the caret there
};

// One mark, active or disabled, of an enumeration. Valid only during the call.
struct IndicatorRecord {
  DWORD cbSize;
  DWORD dwReserved;
  LONG nBookmarkLineOrPiece;  // a bookmark's line; for a breakpoint, the window's source piece
  LONG nBreakpointLine;       // 0 for a bookmark
};
static_assert(sizeof(IndicatorRecord) == 16);

using IndicatorEnumProc = void(CALLBACK*)(const IndicatorRecord* record, LPARAM user);

// What a colouring request asks for beyond the colours.
enum ColorFlag : UINT {
  kColorTyping = 0x1,          // the request comes from a key stroke
  kColorFixKeywords = 0x2,     // spell keywords in their proper case
  kColorFixNames = 0x4,        // likewise keywords and the functions of the type information
  kColorShowCallTip = 0x8,     // show the tip of the call that the caret is in
  kColorUpdateCallTip = 0x10,  // the same, but only in place of a tip that is showing
};

}  // namespace talmic
