// The script edit window: a rich edit that knows the language, with a margin for marks.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/window/edit_messages.h"
#include "editor/window/hover_tip.h"
#include "editor/window/indicators.h"
#include "platform/com_ptr.h"
#include "platform/rich_text.h"
#include "talmic.h"

namespace talmic {

// What an edit window adds to the rich edit. All of it belongs to the window's thread.
//
// The window owns its record, and whoever calls it shares that for the time of the call: a parent
// that is notified of an edit may destroy the window on the spot.
class CScriptEdit {
 public:
  CScriptEdit(HWND window, WNDPROC baseProc);

  // ---- Life and routing (script_edit.cpp)

  HRESULT OnCreate();
  void OnDestroy();
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The selection or, when nothing is selected, the name at the caret.
  std::wstring WatchedText();

  // ---- Replacing (document.cpp)

  // Puts `text` in place of one or more ranges, given in order. Each is an edit of its own unless
  // they are more than could be undone: then all are one. False, and nothing changes, when the
  // window is read-only or the result would not fit.
  bool ReplaceRanges(std::span<const TextRange> ranges, std::wstring_view text);

  // ---- The script context (debug_link.cpp)

  // Sets the active breakpoints in a program just compiled.
  void ApplyBreakpoints(TalContext context) const;

  // Points the arrow at a line; kNoLine takes it away. Any thread may call this.
  void ShowDebugLine(int line);

  static constexpr int kNoLine = -1;

 private:
  static constexpr int kMarginWidth = 18;
  static constexpr std::wstring_view kAlsoInNames = L"_";

  // ---- Life and routing (script_edit.cpp)

  std::optional<LRESULT> HandleStandardMessage(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> HandlePrivateMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnEdited(const LineEdit& edit);
  void OnSize(int width, int height);
  HRESULT SetTypeLibrary(ITypeLib* library);

  // ---- The whole text, files and the clipboard (document.cpp)

  template <typename Path>
  HRESULT LoadFile(const Path* path, LPARAM flags);
  template <typename Path>
  HRESULT SaveFile(const Path* path);
  void NewDocument();
  LRESULT OnSetText(const char* text);
  void OnSetHandle(HLOCAL handle);
  HLOCAL OnGetHandle();
  LRESULT OnStreamIn(WPARAM format, LPARAM stream);
  void ForwardAndRecolorLines(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCopy();
  void OnCut();
  void OnPaste();

  // ---- Font and tab width (tab_width.cpp)

  void OnSetFont(HFONT font, LPARAM redraw);
  void SetTabWidth(UINT width);
  void LoadTabWidthSetting();
  void ShowOptionsDialog();

  // ---- Marks (margin.cpp, debug_link.cpp)

  LRESULT OnIndicatorOp(IndicatorSet& marks, WPARAM op, int line);
  void ClearMarks(IndicatorSet& marks);
  void ClearAllMarks();
  HRESULT EnumMarks(const IndicatorSet& marks, IndicatorEnumProc callback, LPARAM user);
  RECT MarginRect() const;
  void InvalidateMargin() const;
  void PaintMargin();
  void AttachContext(TalContext context, int piece);
  void MirrorBreakpoint(int line) const;
  HRESULT OnClearAllBreakpoints();

  // ---- Colours and keyword case (coloring.cpp)

  void OnColorize(WPARAM unit, UINT flags);
  void ColorizeRange(LineSpan lines, UINT flags);
  void OnTyped(UINT flags);
  void OnLineLeft(int line);
  void ColorVisibleLines();
  void ColorStaleLines(LineSpan lines, int except = kNoLine);
  void MarkStale(LineSpan lines);
  void FixCase(LineSpan lines, UINT flags);

  // ---- Keys (keyboard.cpp)

  LRESULT OnKeyDown(WPARAM key, LPARAM keyData);
  bool OnShortcut(WPARAM key);
  LRESULT OnArrow(WPARAM key, LPARAM keyData);
  void OnEnter(LPARAM keyData);
  void OnChar(WPARAM character, LPARAM keyData);
  bool OnTab();
  bool ForwardEdit(UINT message, WPARAM wParam, LPARAM lParam);
  void EditSelectedLines(void (*edit)(std::wstring& line));
  void OnKillFocus(HWND newFocus);

  // ---- Mouse (mouse.cpp)

  void OnLButtonDown(WPARAM keys, LPARAM point);
  void OnLButtonDblClk(WPARAM keys, LPARAM point);
  void OnRButtonDown(WPARAM keys, LPARAM point);
  void ShowEditContextMenu(POINT point);
  void OnMouseMove(WPARAM keys, LPARAM point);
  std::wstring HoverText(POINT point);
  std::wstring ValueTip(const std::wstring& name);

  // ---- The call tip and the member list (popups.cpp)

  void HidePopups();
  void PlacePopup(HWND popup, int position, SIZE size, int gap);
  void UpdateCallTip(UINT flags);
  void CreateCallTipWindow(const std::string& text, int position);
  void ShowMemberList();
  std::string WordAtCaret();
  void FollowWordInMemberList();
  void InsertSelectedMember();
  void OnCommand(int id, int notification);

  HWND m_hWnd;
  RichText m_text;
  unsigned m_nEdits = 0;  // counts on with every change of the text
  bool m_bHandleByGetText = false;
  UINT m_nTabWidth = 4;                              // in characters
  float m_fTabStop = 24.0f;                          // in points
  int m_nLineHeight = HIWORD(GetDialogBaseUnits());  // in pixels; the system font's at first
  int m_nKeysDown = 0;                               // at the last WM_KEYDOWN

  IndicatorSet m_Bookmarks;
  IndicatorSet m_Breakpoints;
  TalContext m_hContext = nullptr;       // attached, not owned
  int m_nPiece = TAL_EDIT_WINDOW_PIECE;  // which of its source pieces the text is
  std::atomic<int> m_nDebugLine = kNoLine;

  // A line is coloured when it is wanted, so that a long text costs no more than a short one.
  std::vector<bool> m_staleLines{true};  // from line 1 on: the colours are yet to be set
  bool m_bColorsDue = false;             // stale lines may have come into view
  bool m_bResetColorOnTyping = true;
  int m_nPlainLine = kNoLine;  // made plain for typing, until the caret leaves it

  CComPtr2<ITypeComp> m_pTypeComp;  // the host's functions
  HoverTip m_hoverTip;
  HWND m_hCallTip = nullptr;
  HWND m_hMemberList = nullptr;
};

// Null unless the window is an edit window of this library.
std::shared_ptr<CScriptEdit> GetScriptEdit(HWND window);

// Each does nothing for a window that is not an edit window. The last two are a context's
// debug-cursor callbacks.
void ApplyBreakpoints(HWND window, TalContext context);
void CALLBACK ClearDebugCursor(TalContext context, HWND window);
void CALLBACK SetDebugCursor(TalContext context, HWND window, int piece, int line);

// For when the library is loaded and unloaded: lets the core reach edit windows, and unregisters
// their class.
void LinkEditWindows();
void TermTalmicEdit();

}  // namespace talmic
