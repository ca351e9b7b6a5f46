// The cells of an argument list in the running frame.
#pragma once

#include <array>
#include <vector>

#include "core/vm/linker.h"

namespace talmic {

// Allocates only for an uncommonly long list.
class ArgumentCells {
 public:
  ArgumentCells(const ArgumentList& list, Variable* frame) : m_count(list.operands.size()) {
    if (m_count > m_few.size()) m_many.resize(m_count);
    Variable** cell = m_many.empty() ? m_few.data() : m_many.data();
    for (const Operand& operand : list.operands) *cell++ = &operand.In(frame).Resolve();
  }

  operator Arguments() const { return {m_many.empty() ? m_few.data() : m_many.data(), m_count}; }

 private:
  size_t m_count;
  std::array<Variable*, 8> m_few;
  std::vector<Variable*> m_many;
};

}  // namespace talmic
