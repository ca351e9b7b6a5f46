// The built-ins that make, measure and resize arrays.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

// An array of Variants, from index 0, with copies of all arguments.
OwnedVariant Array(BuiltinCall& call);

// Dimension 0 is the first, as is 1.
int32_t LBound(Context& ctx, const Value& array, int16_t dimension);
int32_t UBound(Context& ctx, const Value& array, int16_t dimension);

// The same where there is such a dimension; none for anything else.
std::optional<int32_t> LowerBound(const Value& array, int16_t dimension);
std::optional<int32_t> UpperBound(const Value& array, int16_t dimension);

// The shortcuts of the two, which find the bounds of an array that lies in its own cell without
// reading the cell as a value, as a loop that asks for them each round wants.
bool LowerBoundShortcut(Arguments args, Variable& result, BuiltinState& state) noexcept;
bool UpperBoundShortcut(Arguments args, Variable& result, BuiltinState& state) noexcept;

void Erase(Context& ctx, const Value& array);

// `bound` is the lower one when a fourth argument gives the upper.
void ReDim(BuiltinCall& call, bool preserve, Variable* cell, int32_t bound);

}  // namespace talmic::builtins
