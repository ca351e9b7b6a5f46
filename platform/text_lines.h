// A text seen as lines and words, and what an edit does to the numbers of its lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmic {

// Character positions from 0; `end` is not part of the range.
struct TextRange {
  int start = 0;
  int end = 0;

  bool IsEmpty() const { return start == end; }
  bool Contains(int position) const { return position >= start && position < end; }
  bool operator==(const TextRange&) const = default;
};

// Line numbers from 1; `last` is part of the span.
struct LineSpan {
  int first = 1;
  int last = 1;
};

// One stretch of text replaced by another.
struct LineEdit {
  int firstLine;
  int removedBreaks;
  int insertedBreaks;
  bool endsAtLineStart;  // the last line touched lost nothing: it was only pushed along

  // Where the text of `line` is afterwards. Lines may meet, but never pass one another.
  int Follow(int line) const;
};

// Lines end in a single CR, as in a rich edit. Positions and lines out of range count as the
// nearest that exists.
class TextLines {
 public:
  // Takes the text as it is after an edit and tells what that was, if anything. Where repeated text
  // leaves a choice, the edit is taken to end at `caret`.
  std::optional<LineEdit> Update(std::wstring text, int caret);

  std::wstring_view Text() const { return m_text; }
  std::wstring_view Text(TextRange range) const;
  int Length() const { return static_cast<int>(m_text.size()); }

  int LineCount() const { return static_cast<int>(m_lineStarts.size()); }
  int LineOf(int position) const;
  LineSpan LinesOf(TextRange range) const { return {LineOf(range.start), LineOf(range.end)}; }
  TextRange Line(int line) const;              // without its line break
  TextRange WholeLines(LineSpan lines) const;  // with the last one's too

  // The letters, digits and `alsoInWord` on both sides of a position; empty when it touches none.
  TextRange WordAt(int position, std::wstring_view alsoInWord = L"") const;

 private:
  std::wstring m_text;
  std::vector<int> m_lineStarts{0};
};

// Between the CR of a rich edit and the CR LF of files and the clipboard. A lone LF ends a line
// too.
std::wstring AddLineFeeds(std::wstring_view text);
std::wstring StripLineFeeds(std::wstring_view text);

}  // namespace talmic
