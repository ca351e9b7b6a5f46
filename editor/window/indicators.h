// Bookmarks and breakpoints: marks that stay with their lines while the text is edited.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "editor/window/edit_messages.h"
#include "platform/text_lines.h"

namespace talmic {

struct Indicator {
  int m_nLine;
  bool m_bOn;  // false for a disabled mark
};

// The marks of one kind, in line order. Marks whose lines were joined stay apart on the one line,
// where an operation acts on the first of them.
class IndicatorSet {
 public:
  // Does one of the operations below iopNext, and tells whether that changed anything.
  bool Change(IndicatorOp op, int line);
  void Clear() { m_marks.clear(); }
  void Follow(const LineEdit& edit);

  bool IsActive(int line) const;

  // The nearest marked line, going round at the ends; none when there is no mark at all.
  std::optional<int> Next(int line) const;
  std::optional<int> Previous(int line) const;

  const std::vector<Indicator>& Marks() const { return m_marks; }

 private:
  std::vector<Indicator> m_marks;
};

}  // namespace talmic
