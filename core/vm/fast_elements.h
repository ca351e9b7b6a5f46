// How the fast loop finds the element that a step names by its subscripts, without a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/values/array.h"
#include "core/vm/fast_cell.h"
#include "core/vm/linker.h"

namespace talmic {

inline constexpr size_t kNoElement = SIZE_MAX;

// The number of the element that the step's subscripts name, or kNoElement.
inline size_t FindElementOf(const Step& step, Variable* frame, FastCell array, FastCell first) {
  const SAFEARRAY* shape = array.OwnArray();
  const std::vector<Operand>& subscripts = step.pArguments->operands;
  if (!shape || !shape->pvData || !shape->cDims || shape->cDims != subscripts.size()) {
    return kNoElement;
  }

  size_t index = 0;
  for (size_t dimension = shape->cDims; dimension > 0; --dimension) {
    const FastCell subscript = dimension == 1 ? first : subscripts[dimension - 1].In(frame);
    const SAFEARRAYBOUND& bounds = BoundsOf(*shape, dimension);
    const uint32_t offset = static_cast<uint32_t>(subscript.Whole()) - bounds.lLbound;
    if (!subscript.IsWhole() || offset >= bounds.cElements) return kNoElement;
    index = index * bounds.cElements + offset;
  }
  return index;
}

// The address of the element that the step's subscripts name, or null.
inline void* ElementOf(const Step& step, Variable* frame, FastCell array, FastCell first) {
  const size_t index = FindElementOf(step, frame, array, first);
  return index == kNoElement ? nullptr : ElementAt(*array.OwnArray(), index);
}

}  // namespace talmic
