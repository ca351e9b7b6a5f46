// The ordered set of marks.
#include "editor/window/indicators.h"

#include <algorithm>
#include <utility>

namespace talmic {

bool IndicatorSet::Change(IndicatorOp op, int line) {
  const auto mark = std::ranges::lower_bound(m_marks, line, {}, &Indicator::m_nLine);
  const bool found = mark != m_marks.end() && mark->m_nLine == line;
  if (op == iopToggle) op = found && mark->m_bOn ? iopClear : iopSet;

  if (op == iopClear) {
    if (found) m_marks.erase(mark);
    return found;
  }
  const bool on = op != iopDisable;
  if (found) return std::exchange(mark->m_bOn, on) != on;
  m_marks.insert(mark, {line, on});
  return true;
}

void IndicatorSet::Follow(const LineEdit& edit) {
  for (Indicator& mark : m_marks) mark.m_nLine = edit.Follow(mark.m_nLine);
}

bool IndicatorSet::IsActive(int line) const {
  return std::ranges::any_of(std::ranges::equal_range(m_marks, line, {}, &Indicator::m_nLine),
                             &Indicator::m_bOn);
}

std::optional<int> IndicatorSet::Next(int line) const {
  if (m_marks.empty()) return std::nullopt;
  const auto mark = std::ranges::upper_bound(m_marks, line, {}, &Indicator::m_nLine);
  return (mark == m_marks.end() ? m_marks.front() : *mark).m_nLine;
}

std::optional<int> IndicatorSet::Previous(int line) const {
  if (m_marks.empty()) return std::nullopt;
  const auto mark = std::ranges::lower_bound(m_marks, line, {}, &Indicator::m_nLine);
  return (mark == m_marks.begin() ? m_marks.back() : mark[-1]).m_nLine;
}

}  // namespace talmic
