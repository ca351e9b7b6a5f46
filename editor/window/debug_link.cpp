// The tie between an edit window and a script context: breakpoints, the arrow at the line where a
// run stands, and the selection of an error's text.
#include "core/edit_window_link.h"
#include "core/host_call.h"
#include "editor/window/script_edit.h"

namespace talmic {
namespace {

// Through messages alone, as a run may be on another thread than the window. Lines count from 0.
void SelectInLine(HWND window, int line, int column, int length) {
  const LONG lineStart = SendMessageA(window, EM_LINEINDEX, line, 0);
  if (lineStart < 0) return;
  CHARRANGE range{lineStart + column, lineStart + column + length};
  SendMessageA(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessageA(window, EM_SCROLLCARET, 0, 0);
}

class Link final : public EditWindowLink {
  bool IsEditWindow(HWND window) const override { return talIsEditWindow(window); }

  void ShowErrorPosition(HWND window, int line, int column, int length) const override {
    SelectInLine(window, line, column, length);
  }
};

constexpr Link kLink;

// Has the context report to the window, beginning with the breakpoints that it has already.
void SetDebugWindow(TalContext handle, HWND window) {
  Context* const ctx = GetContext(handle);
  if (!ctx) return;
  const ContextEntry entry(*ctx);
  if (!entry) return;
  ctx->hwndDebug = window;
  ctx->program.ShowBreakpoints(window, EDM_BREAKPOINTOP);
  talRegisterDebugCursorCallbacks(handle, ClearDebugCursor, SetDebugCursor);
}

}  // namespace

void LinkEditWindows() { g_pEditWindowLink = &kLink; }

void ApplyBreakpoints(HWND window, TalContext context) {
  if (const auto edit = GetScriptEdit(window)) edit->ApplyBreakpoints(context);
}

void CALLBACK ClearDebugCursor(TalContext context, HWND window) {
  SetDebugCursor(context, window, TAL_EDIT_WINDOW_PIECE, CScriptEdit::kNoLine);
}

void CALLBACK SetDebugCursor(TalContext, HWND window, int, int line) {
  const auto edit = GetScriptEdit(window);
  if (!edit) return;
  edit->ShowDebugLine(line);
  if (line > 0) SelectInLine(window, line - 1, 0, 0);
}

void CScriptEdit::ShowDebugLine(int line) {
  if (m_nDebugLine.exchange(line) != line) InvalidateMargin();
}

void CScriptEdit::AttachContext(TalContext context, int piece) {
  m_hContext = context;
  if (!context) {
    ShowDebugLine(kNoLine);
    m_text.Send(EM_SETOPTIONS, ECOOP_AND, ~ECO_READONLY);
    return;
  }
  HidePopups();
  m_text.Send(EM_SETOPTIONS, ECOOP_OR, ECO_READONLY);
  if (piece != 0) m_nPiece = piece;
  SetDebugWindow(context, m_hWnd);
}

void CScriptEdit::ApplyBreakpoints(TalContext context) const {
  for (const Indicator& mark : m_Breakpoints.Marks()) {
    if (mark.m_bOn) talSetBreakpoint(context, m_nPiece, mark.m_nLine);
  }
}

void CScriptEdit::MirrorBreakpoint(int line) const {
  if (!m_hContext) return;
  const auto mirror = m_Breakpoints.IsActive(line) ? talSetBreakpoint : talClearBreakpoint;
  mirror(m_hContext, m_nPiece, line);
}

HRESULT CScriptEdit::OnClearAllBreakpoints() {
  for (const Indicator& mark : m_Breakpoints.Marks()) {
    const HRESULT hr = m_hContext ? talClearBreakpoint(m_hContext, m_nPiece, mark.m_nLine) : S_OK;
    const bool lineWithoutCode = hr == E_FAIL;
    if (FAILED(hr) && !lineWithoutCode) return hr;
  }
  ClearMarks(m_Breakpoints);
  return S_OK;
}

}  // namespace talmic
