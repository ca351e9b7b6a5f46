// What colour and case a token gets, and when the edit window applies them.
//
// An edit only marks its lines stale. They are coloured on request or when they come into view,
// except for the line being typed, which stays plain until the caret leaves it.
#include "editor/window/coloring.h"

#include <algorithm>
#include <cstring>

#include "core/compiler/token_classifier.h"
#include "editor/window/function_info.h"
#include "editor/window/script_edit.h"
#include "platform/probe.h"
#include "platform/text.h"

namespace talmic {
namespace {

// A request for more lines than this leaves the rest to be coloured as they come into view.
constexpr int kLinesColoredAtOnce = 100;

COLORREF g_rgEditColors[] = {kAutoColor, RGB(0, 0, 0xFF), RGB(0, 0x80, 0), kAutoColor,
                             kAutoColor, kAutoColor,      kAutoColor,      kAutoColor};

COLORREF ColorOf(ColorClass colorClass) { return g_rgEditColors[static_cast<int>(colorClass)]; }

// Calls `visit(token, its offset, its text)` for each token.
void ForEachToken(std::wstring_view text, auto visit) {
  for (size_t offset = 0; offset < text.size();) {
    const ColorToken token = ScanColorToken(text.substr(offset));
    visit(token, static_cast<int>(offset), text.substr(offset, token.length));
    offset += token.length;
  }
}

}  // namespace

const COLORREF* SetEditColors(const void* colors, size_t size) {
  size = Probe().ReadableBytes(colors, std::min(size, sizeof g_rgEditColors));
  if (size > 0) std::memmove(g_rgEditColors, colors, size);
  return g_rgEditColors;
}

void AddColorRuns(std::wstring_view text, int position, ITypeComp* hostFunctions,
                  std::vector<RichText::ColorRun>& runs) {
  const bool functionsStandOut = ColorOf(ColorClass::Function) != ColorOf(ColorClass::Other);
  ForEachToken(text, [&](const ColorToken& token, int offset, std::wstring_view word) {
    const bool standsOut =
        functionsStandOut && token.isName && !FindFunctionName(word, hostFunctions).empty();
    const COLORREF color = ColorOf(standsOut ? ColorClass::Function : token.colorClass);
    const int start = position + offset;
    if (runs.empty() || runs.back().color != color || runs.back().range.end != start) {
      runs.push_back({{start, start}, color});
    }
    runs.back().range.end += word.size();
  });
}

std::wstring WithProperCase(std::wstring_view text, ITypeComp* hostFunctions, UINT flags) {
  std::wstring result(text);
  ForEachToken(text, [&](const ColorToken& token, int offset, std::wstring_view word) {
    std::wstring spelling;
    if (token.keyword != Token::None) {
      spelling = TokenText(token.keyword);
    } else if (token.isName && flags & kColorFixNames) {
      spelling = FindFunctionName(word, hostFunctions);
    }
    if (EqualsNoCase(spelling, word.substr(0, spelling.size()))) {
      std::ranges::copy(spelling, result.begin() + offset);
    }
  });
  return result;
}

void CScriptEdit::OnColorize(WPARAM unit, UINT flags) {
  m_text.Refresh();
  const TextLines& text = m_text.Lines();
  if (unit != tomStory && flags & kColorTyping) return OnTyped(flags);

  const LineSpan lines =
      unit == tomStory ? LineSpan{1, text.LineCount()} : text.LinesOf(m_text.Selection());
  if (!(flags & kColorTyping && m_bResetColorOnTyping)) return ColorizeRange(lines, flags);
  HidePopups();
  m_text.SetColors({{{0, text.Length()}, kAutoColor}});
}

void CScriptEdit::ColorizeRange(LineSpan lines, UINT flags) {
  HidePopups();
  FixCase(lines, flags);
  MarkStale(lines);
  ColorStaleLines({lines.first, std::min(lines.last, lines.first + kLinesColoredAtOnce)});
}

void CScriptEdit::OnTyped(UINT flags) {
  const int line = m_text.CaretLine();
  MarkStale({line, line});
  if (!m_bResetColorOnTyping) {
    ColorStaleLines({line, line});
  } else if (std::exchange(m_nPlainLine, line) != line) {
    m_text.SetColors({{m_text.Lines().WholeLines({line, line}), kAutoColor}});
  }
  UpdateCallTip(flags);
  if (m_hMemberList) FollowWordInMemberList();
}

void CScriptEdit::OnLineLeft(int line) {
  HidePopups();
  FixCase({line, line}, kColorFixNames);
  ColorStaleLines({line, line});
}

void CScriptEdit::MarkStale(LineSpan lines) {
  const int last = std::min<int>(lines.last, m_staleLines.size());
  for (int line = lines.first; line <= last; ++line) m_staleLines[line - 1] = true;
  m_bColorsDue = true;
}

void CScriptEdit::ColorVisibleLines() {
  // Colouring borrows the selection: not in the middle of a message, nor while the user is drawing
  // one backwards, which not every rich edit can be given back.
  m_bColorsDue = true;
  if (m_text.IsBusy() || m_text.Caret() != m_text.Selection().end) return;
  m_bColorsDue = false;
  const bool typing = m_nPlainLine == m_text.CaretLine();
  ColorStaleLines(m_text.VisibleLines(), typing ? m_nPlainLine : kNoLine);
}

void CScriptEdit::ColorStaleLines(LineSpan lines, int except) {
  const TextLines& text = m_text.Lines();
  std::vector<RichText::ColorRun> runs;
  for (int line = lines.first; line <= std::min<int>(lines.last, m_staleLines.size()); ++line) {
    if (line == except || !m_staleLines[line - 1]) continue;
    const TextRange range = text.WholeLines({line, line});
    AddColorRuns(text.Text(range), range.start, m_pTypeComp.Get(), runs);
    m_staleLines[line - 1] = false;
    if (line == m_nPlainLine) m_nPlainLine = kNoLine;
  }
  if (!runs.empty()) m_text.SetColors(runs);
}

void CScriptEdit::FixCase(LineSpan lines, UINT flags) {
  if (!(flags & (kColorFixKeywords | kColorFixNames)) || m_text.IsReadOnly()) return;
  const TextRange range = m_text.Lines().WholeLines(lines);
  const std::wstring_view text = m_text.Lines().Text(range);
  const std::wstring proper = WithProperCase(text, m_pTypeComp.Get(), flags);
  if (proper == text) return;

  const int head = std::mismatch(text.begin(), text.end(), proper.begin()).first - text.begin();
  const int end = text.rend() - std::mismatch(text.rbegin(), text.rend(), proper.rbegin()).first;
  m_text.Overwrite(range.start + head, proper.substr(head, end - head));
}

}  // namespace talmic
