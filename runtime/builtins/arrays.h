// The built-ins that make, measure and resize arrays.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

// An array of Variants, from index 0, with copies of all arguments.
OwnedVariant Array(BuiltinCall& call);

// Dimension 0 is the first, as is 1.
int32_t LBound(Context& ctx, const Value& array, int16_t dimension);
int32_t UBound(Context& ctx, const Value& array, int16_t dimension);

// The same for a cell that holds an array of its own with such a dimension; none for anything else.
std::optional<int32_t> LowerBound(Variable* cell, int16_t dimension);
std::optional<int32_t> UpperBound(Variable* cell, int16_t dimension);

void Erase(Context& ctx, const Value& array);

// `bound` is the lower one when a fourth argument gives the upper.
void ReDim(BuiltinCall& call, bool preserve, Variable* cell, int32_t bound);

// ReDim Preserve where the array has room to grow: most appends, one element at a time.
bool ReDimWithinRoom(Arguments args, Variable& result, BuiltinState& state);

}  // namespace talmic::builtins
