// The margin: the messages that work on its marks, and its painting.
#include "editor/window/bad_argument.h"
#include "editor/window/drawing.h"
#include "editor/window/script_edit.h"
#include "platform/probe.h"

namespace talmic {
namespace {

constexpr COLORREF kBookmarkColor = RGB(0, 0xFF, 0xFF);
constexpr COLORREF kBreakpointColor = RGB(0x8F, 0, 0);
constexpr COLORREF kDisabledColor = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kArrowColor = RGB(0xFF, 0xFF, 0);

// Each draws on a line whose top is at `y`.
void DrawBookmark(HDC dc, int y) { RoundRect(dc, 1, y, 17, y + 13, 6, 6); }
void DrawBreakpoint(HDC dc, int y) { Ellipse(dc, 2, y, 15, y + 13); }
void DrawCurrentLineArrow(HDC dc, int y) {
  const POINT corners[] = {{2, y + 4},  {8, y + 4}, {8, y},    {14, y + 6},
                           {8, y + 12}, {8, y + 8}, {2, y + 8}};
  Polygon(dc, corners, std::size(corners));
}

}  // namespace

LRESULT CScriptEdit::OnIndicatorOp(IndicatorSet& marks, WPARAM op, int line) {
  const int caretLine = m_text.CaretLine();
  if (line == kCaretLine) line = caretLine;
  if (line < 1 || line > m_text.Lines().LineCount()) return E_INVALIDARG;

  std::optional<int> found;
  switch (op) {
    case iopToggle:
    case iopSet:
    case iopEnable:
    case iopClear:
    case iopDisable:
      if (!marks.Change(static_cast<IndicatorOp>(op), line)) return line;
      InvalidateMargin();
      if (&marks == &m_Breakpoints) MirrorBreakpoint(line);
      return line;
    case iopNext:
    case iopGotoNext:
      found = marks.Next(line);
      break;
    case iopPrevious:
    case iopGotoPrevious:
      found = marks.Previous(line);
      break;
    default:
      return E_INVALIDARG;
  }
  if (!found) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  if (op == iopGotoNext || op == iopGotoPrevious) m_text.GoToLine(*found);
  return *found;
}

void CScriptEdit::ClearMarks(IndicatorSet& marks) {
  marks.Clear();
  InvalidateMargin();
}

void CScriptEdit::ClearAllMarks() {
  ClearMarks(m_Bookmarks);
  ClearMarks(m_Breakpoints);
}

HRESULT CScriptEdit::EnumMarks(const IndicatorSet& marks, IndicatorEnumProc callback, LPARAM user) {
  if (!Probe().ReadableBytes(reinterpret_cast<const void*>(callback), 1)) {
    return RefuseArgument("Invalid function pointer (0x%x)\n", callback);
  }
  m_text.Refresh();

  // A copy, as the callback may change the set.
  for (const Indicator& mark : std::vector(marks.Marks())) {
    const bool isBookmark = &marks == &m_Bookmarks;
    const IndicatorRecord record{.cbSize = sizeof record,
                                 .nBookmarkLineOrPiece = isBookmark ? mark.m_nLine : m_nPiece,
                                 .nBreakpointLine = isBookmark ? 0 : mark.m_nLine};
    callback(&record, user);
  }
  return S_OK;
}

RECT CScriptEdit::MarginRect() const {
  RECT margin{};
  GetClientRect(m_hWnd, &margin);
  margin.right = kMarginWidth;
  return margin;
}

void CScriptEdit::InvalidateMargin() const {
  const RECT margin = MarginRect();
  InvalidateRect(m_hWnd, &margin, FALSE);
}

void CScriptEdit::PaintMargin() {
  const RECT margin = MarginRect();
  const WindowDC dc(m_hWnd);
  IntersectClipRect(dc, margin.left, margin.top, margin.right, margin.bottom);
  FillRect(dc, &margin, GetSysColorBrush(COLOR_SCROLLBAR));

  const LineSpan visible = m_text.VisibleLines();
  const SelectedObject brush(dc, GetStockObject(DC_BRUSH));
  const auto draw = [&](void (*shape)(HDC, int), COLORREF color, int line) {
    if (line < visible.first || line > visible.last) return;
    SetDCBrushColor(dc, color);
    shape(dc, m_text.PointOf(m_text.Lines().Line(line).start).y);
  };
  for (const Indicator& mark : m_Bookmarks.Marks()) {
    if (mark.m_bOn) draw(DrawBookmark, kBookmarkColor, mark.m_nLine);
  }
  for (const Indicator& mark : m_Breakpoints.Marks()) {
    draw(DrawBreakpoint, mark.m_bOn ? kBreakpointColor : kDisabledColor, mark.m_nLine);
  }
  draw(DrawCurrentLineArrow, kArrowColor, m_nDebugLine);

  // The rich edit would paint its background over it.
  ValidateRect(m_hWnd, &margin);
}

}  // namespace talmic
