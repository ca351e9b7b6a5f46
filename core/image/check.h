// Whether a decoded image makes sense. An image is input like any other: nothing in it is trusted.
#pragma once

#include "core/image/format.h"
#include "core/values/record.h"

namespace talmic {

// Whether every type, slot, count, opcode and jump target is one that a compile could have left.
// The image's first value takes `firstSlot`.
bool IsSoundImage(const Image& image, int firstSlot);

// The type of the record whose entry is the first of `values`, with its names left out. None unless
// the entries of its fields follow, and they lie where that type puts them.
std::optional<TypeDesc> LayOutRecord(std::span<const ValueImage> values);

}  // namespace talmic
