// Reading and writing the elements of arrays.
#pragma once

#include "core/values/procedure.h"
#include "core/values/variable.h"

namespace talmic {

// Copies the element into `dest`, or with `bind` makes `dest` stand for it where that can be done.
// Subscripts on an object are the arguments of its default member.
void LoadElement(Context& ctx, Variable& array, Arguments subscripts, Variable& dest, bool bind);
void StoreElement(Context& ctx, Variable& array, Arguments subscripts, Variable& value);

// Copies the element with that number, which must be below ElementCount.
void GetElementByIndex(Context& ctx, const Variable& array, size_t index, Variable& dest);

}  // namespace talmic
