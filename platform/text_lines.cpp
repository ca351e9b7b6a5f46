// Lines, words and the difference between two states of a text.
#include "platform/text_lines.h"

#include <windows.h>

#include <algorithm>

namespace talmic {
namespace {

constexpr wchar_t kLineBreak = L'\r';

// How many characters two texts share from the given ends on.
template <typename Iterator>
int SharedLength(Iterator left, Iterator right, int limit) {
  return std::mismatch(left, left + limit, right).first - left;
}

}  // namespace

int LineEdit::Follow(int line) const {
  const int lastLine = firstLine + removedBreaks;
  if (line > lastLine || (line == lastLine && endsAtLineStart)) {
    return line + insertedBreaks - removedBreaks;
  }
  return std::min(line, firstLine + insertedBreaks);
}

std::optional<LineEdit> TextLines::Update(std::wstring text, int caret) {
  const int newLength = static_cast<int>(text.size());
  const int shorter = std::min(Length(), newLength);
  int head = SharedLength(m_text.begin(), text.begin(), shorter);
  if (head == Length() && head == newLength) return std::nullopt;

  const int longestTail = std::min(shorter, std::max(shorter - head, newLength - caret));
  const int tail = SharedLength(m_text.rbegin(), text.rbegin(), longestTail);
  head = std::min(head, shorter - tail);

  const LineSpan removed = LinesOf({head, Length() - tail});
  std::vector<int> starts(m_lineStarts.begin(), m_lineStarts.begin() + removed.first);
  for (int position = head; position < newLength - tail; ++position) {
    if (text[position] == kLineBreak) starts.push_back(position + 1);
  }
  const LineEdit edit{.firstLine = removed.first,
                      .removedBreaks = removed.last - removed.first,
                      .insertedBreaks = static_cast<int>(starts.size()) - removed.first,
                      .endsAtLineStart = Line(removed.last).start == Length() - tail};
  for (int line = removed.last; line < LineCount(); ++line) {
    starts.push_back(m_lineStarts[line] + newLength - Length());
  }
  m_text = std::move(text);
  m_lineStarts = std::move(starts);
  return edit;
}

std::wstring_view TextLines::Text(TextRange range) const {
  const int start = std::clamp(range.start, 0, Length());
  return Text().substr(start, std::max(range.end - start, 0));
}

int TextLines::LineOf(int position) const {
  return std::ranges::upper_bound(m_lineStarts, std::max(position, 0)) - m_lineStarts.begin();
}

TextRange TextLines::Line(int line) const {
  line = std::clamp(line, 1, LineCount());
  return {m_lineStarts[line - 1], line < LineCount() ? m_lineStarts[line] - 1 : Length()};
}

TextRange TextLines::WholeLines(LineSpan lines) const {
  return {Line(lines.first).start, std::min(Line(lines.last).end + 1, Length())};
}

TextRange TextLines::WordAt(int position, std::wstring_view alsoInWord) const {
  const auto inWord = [&](wchar_t c) {
    return IsCharAlphaNumericW(c) || alsoInWord.find(c) != alsoInWord.npos;
  };
  position = std::clamp(position, 0, Length());
  TextRange word{position, position};
  while (word.start > 0 && inWord(m_text[word.start - 1])) --word.start;
  while (word.end < Length() && inWord(m_text[word.end])) ++word.end;
  return word;
}

std::wstring AddLineFeeds(std::wstring_view text) {
  std::wstring result;
  for (const wchar_t c : text) {
    result += c;
    if (c == kLineBreak) result += L'\n';
  }
  return result;
}

std::wstring StripLineFeeds(std::wstring_view text) {
  std::wstring result;
  wchar_t previous = 0;
  for (const wchar_t c : text) {
    if (c != L'\n') {
      result += c;
    } else if (previous != kLineBreak) {
      result += kLineBreak;
    }
    previous = c;
  }
  return result;
}

}  // namespace talmic
