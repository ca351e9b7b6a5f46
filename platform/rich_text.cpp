// The rich edit driven through its messages, with a copy of its text that shows what each one did.
#include "platform/rich_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/scope.h"

namespace talmic {
namespace {

// Some rich edits count their way from the start of the text for every line that they delete. A
// long text goes several times faster from the front, in pieces of this many characters.
constexpr int kDiscardedAtOnce = 6000;

// Whether a message may change the text and yet leave its length, so that only reading it tells.
bool MayReplaceText(UINT message, WPARAM key) {
  constexpr UINT kMessages[] = {WM_CHAR,        WM_SYSKEYDOWN, WM_IME_CHAR, WM_IME_COMPOSITION,
                                WM_SETTEXT,     WM_PASTE,      WM_UNDO,     EM_UNDO,
                                EM_REDO,        EM_SETTEXTEX,  EM_STREAMIN, EM_REPLACESEL,
                                EM_PASTESPECIAL};
  if (message != WM_KEYDOWN) return std::ranges::count(kMessages, message);
  return key == VK_RETURN || key == VK_INSERT || GetKeyState(VK_CONTROL) < 0;
}

// The user's edits that some rich edits carry out even in a read-only text.
bool IgnoresReadOnly(UINT message, WPARAM key) {
  if (message == WM_KEYDOWN) return (key == 'Y' || key == 'Z') && GetKeyState(VK_CONTROL) < 0;
  if (message == WM_SYSKEYDOWN) return key == VK_BACK;
  return message == WM_CLEAR || message == WM_UNDO || message == EM_UNDO || message == EM_REDO;
}

// Some rich edits leave the modified flag alone when these only delete, undo or redo.
bool MayEditUnflagged(UINT message, WPARAM wParam) {
  constexpr UINT kMessages[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CLEAR,     WM_UNDO,
                                EM_UNDO,    EM_REDO,       EM_REPLACESEL};
  if (message != EM_SETTEXTEX) return std::ranges::count(kMessages, message);
  return wParam && reinterpret_cast<const SETTEXTEX*>(wParam)->flags & ST_SELECTION;
}

DWORD CALLBACK ReadFromView(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read) {
  auto& rest = *reinterpret_cast<std::string_view*>(cookie);
  *read = rest.copy(reinterpret_cast<char*>(buffer), size);
  rest.remove_prefix(*read);
  return 0;
}

// Reading it uses up the view.
EDITSTREAM StreamOf(std::string_view& bytes) {
  return {.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes), .pfnCallback = ReadFromView};
}

}  // namespace

template <typename Param>
LRESULT RichText::CallBase(UINT message, WPARAM wParam, Param lParam) {
  // A parent that is notified of an edit may destroy the window.
  if (!m_pfnBase) return 0;
  const ScopedValue depth(m_nDepth, m_nDepth + 1);
  return CallWindowProcA(m_pfnBase, m_hWnd, message, wParam, std::bit_cast<LPARAM>(lParam));
}

// Lets the selection go elsewhere for a while, unseen by the user and by the parent window.
class RichText::Detour {
 public:
  // The parent still hears of `events`, if it asked for them.
  Detour(RichText& text, LPARAM events)
      : m_text(text),
        m_caret(text.Caret()),
        m_anchor(text.m_nAnchor),
        m_topLine(text.CallBase(EM_GETFIRSTVISIBLELINE)),
        m_eventMask(text.CallBase(EM_GETEVENTMASK)),
        m_visible(IsWindowVisible(text.m_hWnd)) {
    text.CallBase(EM_GETSCROLLPOS, 0, &m_scroll);
    text.CallBase(EM_SETEVENTMASK, 0, m_eventMask & events);
    if (m_visible) text.CallBase(WM_SETREDRAW, FALSE);
    text.CallBase(EM_HIDESELECTION, TRUE);
  }
  Detour(const Detour&) = delete;

  ~Detour() {
    m_text.SetSelection(m_anchor, m_caret);
    m_text.m_nAnchor = m_anchor;
    m_text.CallBase(EM_HIDESELECTION, m_text.m_bSelectionHidden);

    // In a long text the scroll position is only roughly right.
    m_text.CallBase(EM_SETSCROLLPOS, 0, &m_scroll);
    const int drift = m_topLine - m_text.CallBase(EM_GETFIRSTVISIBLELINE);
    if (drift != 0) m_text.CallBase(EM_LINESCROLL, 0, drift);

    m_text.CallBase(EM_SETEVENTMASK, 0, m_eventMask);
    if (!m_visible) return;
    m_text.CallBase(WM_SETREDRAW, TRUE);
    InvalidateRect(m_text.m_hWnd, nullptr, FALSE);
  }

 private:
  RichText& m_text;
  int m_caret;
  int m_anchor;
  int m_topLine;
  POINT m_scroll{};
  LPARAM m_eventMask;
  bool m_visible;  // turning drawing back on would show a hidden window
};

// A detour that leaves no trace in the undo history or in the modified flag either.
class RichText::Unrecorded {
 public:
  explicit Unrecorded(RichText& text)
      : m_detour(text, ENM_NONE), m_text(text), m_modified(text.CallBase(EM_GETMODIFY)) {
    if (text.m_bUndoEnabled) text.m_pTextDocument->Undo(tomSuspend, nullptr);
  }

  ~Unrecorded() {
    if (m_text.m_bUndoEnabled) m_text.m_pTextDocument->Undo(tomResume, nullptr);
    m_text.CallBase(EM_SETMODIFY, m_modified);
  }

 private:
  Detour m_detour;
  RichText& m_text;
  bool m_modified;
};

RichText::RichText(HWND window, WNDPROC baseProc, EditListener onEdit)
    : m_hWnd(window), m_pfnBase(baseProc), m_onEdit(std::move(onEdit)) {}

HRESULT RichText::AttachTextObjectModel() {
  CComPtr2<IUnknown> richEditOle;
  CallBase(EM_GETOLEINTERFACE, 0, richEditOle.Put());
  m_pTextDocument = QueryAs<ITextDocument>(richEditOle.Get(), IID_ITextDocument);
  if (!m_pTextDocument) return E_NOINTERFACE;
  return m_pTextDocument->GetSelection(m_pSelection.Put());
}

void RichText::Close() {
  // A document that is not saved would try to save itself as it goes.
  if (m_pTextDocument) m_pTextDocument->SetSaved(tomTrue);
  m_pfnBase = nullptr;
}

LRESULT RichText::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IgnoresReadOnly(message, wParam) && IsReadOnly()) return 0;
  if (message == EM_HIDESELECTION) m_bSelectionHidden = wParam;
  const LRESULT result = CallBase(message, wParam, lParam);

  if (message == EM_SETSEL) m_nAnchor = wParam;
  if (message == EM_EXSETSEL && lParam) m_nAnchor = reinterpret_cast<CHARRANGE*>(lParam)->cpMin;
  if (IsBusy()) return result;

  const TextRange selection = CurrentSelection();
  if (m_nAnchor != selection.end) m_nAnchor = selection.start;
  if (MayReplaceText(message, wParam) || CurrentLength() != m_lines.Length()) {
    if (Refresh() && MayEditUnflagged(message, wParam)) CallBase(EM_SETMODIFY, TRUE);
    RestoreTabStops();
  }
  return result;
}

bool RichText::Refresh() {
  std::wstring text(CurrentLength(), L'\0');
  GETTEXTEX request{.cb = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)),
                    .flags = GT_DEFAULT,
                    .codepage = kUtf16CodePage};
  CallBase(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), text.data());
  const auto edit = m_lines.Update(std::move(text), CurrentSelection().end);
  if (edit) m_onEdit(*edit);
  return edit.has_value();
}

int RichText::CurrentLength() {
  GETTEXTLENGTHEX request{.flags = GTL_NUMCHARS | GTL_PRECISE, .codepage = kUtf16CodePage};
  return CallBase(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request));
}

TextRange RichText::CurrentSelection() {
  CHARRANGE selection{};
  CallBase(EM_EXGETSEL, 0, &selection);
  return {selection.cpMin, selection.cpMax};
}

void RichText::SetSelection(int anchor, int caret) {
  CHARRANGE selection{anchor, caret};
  CallBase(EM_EXSETSEL, 0, &selection);
}

TextRange RichText::Selection() {
  CHARRANGE selection{};
  Send(EM_EXGETSEL, 0, &selection);
  return {selection.cpMin, selection.cpMax};
}

int RichText::Caret() {
  const TextRange selection = Selection();
  return m_nAnchor == selection.end ? selection.start : selection.end;
}

void RichText::Select(TextRange range) {
  CHARRANGE selection{range.start, range.end};
  Send(EM_EXSETSEL, 0, &selection);
}

void RichText::GoToLine(int line) {
  const int start = m_lines.Line(line).start;
  Select({start, start});
  Send(EM_SCROLLCARET);
}

POINT RichText::PointOf(int position) {
  // Rich edit 2.0 takes the position first and packs its answer; later ones fill in a point.
  POINT point{};
  if (CallBase(EM_GETSCROLLPOS, 0, &point)) {
    CallBase(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    return point;
  }
  const auto packed = std::bit_cast<POINTS>(CallBase(EM_POSFROMCHAR, position));
  return {packed.x, packed.y};
}

int RichText::PositionAt(POINT point) { return CallBase(EM_CHARFROMPOS, 0, &point); }

int RichText::CharacterAt(POINT point) {
  const int position = PositionAt(point);
  const bool startsLine = position == m_lines.Line(m_lines.LineOf(position)).start;
  return !startsLine && PointOf(position).x > point.x ? position - 1 : position;
}

LineSpan RichText::VisibleLines() {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  return m_lines.LinesOf({PositionAt({0, 0}), PositionAt({0, client.bottom})});
}

bool RichText::IsReadOnly() { return CallBase(EM_GETOPTIONS) & ECO_READONLY; }

void RichText::ReplaceSelection(std::wstring_view text) {
  SETTEXTEX request{.flags = ST_SELECTION | ST_KEEPUNDO, .codepage = kUtf16CodePage};
  Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&request), std::wstring(text).c_str());
  CallBase(EM_STOPGROUPTYPING);
}

void RichText::Overwrite(int position, std::wstring_view text) {
  const Detour detour(*this, ENM_CHANGE);
  SetSelection(position, position + text.size());
  ReplaceSelection(text);
}

void RichText::EnableUndo(bool enable) {
  m_bUndoEnabled = enable;
  m_pTextDocument->Undo(enable ? tomTrue : tomFalse, nullptr);
}

void RichText::SetColors(const std::vector<ColorRun>& runs) {
  const Unrecorded unrecorded(*this);
  for (const ColorRun& run : runs) SetColor(run);
}

void RichText::SetColor(const ColorRun& run) {
  if (run.range.IsEmpty()) return;
  SetSelection(run.range.start, run.range.end);

  CHARFORMATA format{.cbSize = sizeof format};
  CallBase(EM_GETCHARFORMAT, SCF_SELECTION, &format);
  const bool uniform = format.dwMask & CFM_COLOR;
  const COLORREF current = format.dwEffects & CFE_AUTOCOLOR ? kAutoColor : format.crTextColor;
  if (uniform && current == run.color) return;

  const bool automatic = run.color == kAutoColor;
  format.dwMask = CFM_COLOR;
  format.dwEffects = automatic ? CFE_AUTOCOLOR : 0;
  format.crTextColor = automatic ? 0 : run.color;
  CallBase(EM_SETCHARFORMAT, SCF_SELECTION, &format);
}

void RichText::SetTabStop(float points) {
  const Unrecorded unrecorded(*this);
  if (m_pTextDocument->SetDefaultTabStop(points) != E_NOTIMPL) return;

  // Without a default, every paragraph gets its own stops, and new ones inherit them.
  m_fParagraphTabStop = points;
  PARAFORMAT format{.cbSize = sizeof format, .dwMask = PFM_TABSTOPS, .cTabCount = MAX_TAB_STOPS};
  for (int stop = 0; stop < MAX_TAB_STOPS; ++stop) {
    format.rgxTabs[stop] = std::lround((stop + 1) * points * kTwipsPerPoint);
  }
  SetSelection(0, -1);
  CallBase(EM_SETPARAFORMAT, 0, &format);
}

// The paragraphs' own stops go when the whole text is deleted.
void RichText::RestoreTabStops() {
  if (!m_fParagraphTabStop) return;
  PARAFORMAT format{.cbSize = sizeof format};
  CallBase(EM_GETPARAFORMAT, 0, &format);
  if (format.cTabCount == 0) SetTabStop(*m_fParagraphTabStop);
}

// Deletes all but the last `kept` characters unnoticed, ahead of a message that replaces the text.
void RichText::Discard(int kept) {
  if (CurrentLength() > kept) {
    SetSelection(0, 0);  // the parent does hear of this
    const Unrecorded unrecorded(*this);
    for (int rest = CurrentLength() - kept; rest > 0; rest -= kDiscardedAtOnce) {
      SetSelection(0, std::min(rest, kDiscardedAtOnce));
      CallBase(EM_REPLACESEL, FALSE, "");
    }
  }
  RestoreTabStops();
}

LRESULT RichText::SetText(const char* text) {
  // Nothing in place of nothing would be no change for the parent to hear of.
  Discard(text && *text ? 0 : 1);
  return Send(WM_SETTEXT, 0, text);
}

LRESULT RichText::StreamIn(WPARAM format, EDITSTREAM* stream) {
  Discard(1);
  return Send(EM_STREAMIN, format, stream);
}

void RichText::Load(std::wstring_view text) {
  if (text.empty()) {
    SetText("");
  } else {
    // As a selection, since a whole stream would be laid out again for the paragraphs' tab stops.
    std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                           text.size() * sizeof text[0]);
    EDITSTREAM stream = StreamOf(bytes);
    Discard(0);
    Send(EM_STREAMIN, SF_TEXT | SF_UNICODE | SFF_SELECTION, &stream);
  }
  ForgetEdits();
}

void RichText::LoadRtf(std::string_view rtf) {
  EDITSTREAM stream = StreamOf(rtf);
  StreamIn(SF_RTF, &stream);
  ForgetEdits();
}

void RichText::ForgetEdits() {
  Select({});
  CallBase(EM_EMPTYUNDOBUFFER);
  CallBase(EM_SETMODIFY, FALSE);
}

}  // namespace talmic
