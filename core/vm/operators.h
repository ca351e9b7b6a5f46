// The operators of the language, for the executor and for folding constants.
#pragma once

#include <cstdint>

#include "core/values/variable.h"
#include "core/vm/instruction.h"

namespace talmic {

// The result may be one of the operands. An error is raised in the Context and leaves it unchanged.
void EvalUnary(Context& ctx, Opcode op, const Variable& operand, Variable& result);
void EvalBinary(Context& ctx, Opcode op, const Variable& left, const Variable& right,
                Variable& result);

// Copies the operand, or its default property if it is an object. That may not be an object again.
void FetchDefaultProperty(Context& ctx, const Variable& operand, Variable& copy);

// How two values compare. One bit each, so that a comparison is the set of orders it holds for.
enum Order : uint8_t { kLess = 1, kEqual = 2, kGreater = 4, kUnordered = 8 };

template <typename Number>
constexpr Order OrderOf(Number x, Number y) {
  return x < y ? kLess : x > y ? kGreater : x == y ? kEqual : kUnordered;
}

// The orders for which a comparison is true; none for any other opcode.
constexpr uint8_t OrdersOf(uint16_t op) {
  switch (op) {
    case OP_EQ:
      return kEqual;
    case OP_NE:
      return kLess | kGreater | kUnordered;
    case OP_LT:
      return kLess;
    case OP_GT:
      return kGreater;
    case OP_LE:
      return kLess | kEqual | kUnordered;
    case OP_GE:
      return kGreater | kEqual | kUnordered;
  }
  return 0;
}

// Whether a comparison is true; false after an error.
bool Holds(Context& ctx, Opcode comparison, const Variable& left, const Variable& right);

// Whether the counter of a For loop has gone past its limit, counting upward or downward. A loop
// whose counter or limit is not a number (NaN) would never end: Overflow.
bool PassesLimit(Context& ctx, const Variable& counter, const Variable& limit, bool upward);

// Whether the step of a For loop counts upward; Overflow for a step that is not a number.
bool IsPositive(Context& ctx, const Variable& step);

// Add one or the step to the counter of a For loop. Unlike other Long arithmetic, a counter does
// not wrap: one that would pass the end of its type raises Overflow, whether it is Integer or Long.
void Increment(Context& ctx, Variable& counter);
void AddStep(Context& ctx, Variable& counter, const Variable& step);

}  // namespace talmic
