/*
 * Computes operators, comparisons and the counting of For loops for cells of any type. OnOperands
 * reads both cells, replacing objects by copies of their default properties; Operate then joins
 * texts or has Evaluate choose the arithmetic by the operands' types. The loop tests share Compare
 * with the comparison operators. Errors are left in the context, and a refused operation yields an
 * empty Value. Operate and EvalUnary therefore ask Failed() before they assign, which leaves the
 * result cell as it was.
 */
#include "core/vm/operators.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/context.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace talmic {
namespace {

struct Operand {
  Value value;
  bool bVariant;  // declared Variant, which widens Integer to Long and Single to Double

  explicit Operand(const Variable& cell)
      : value(cell.Read()), bVariant(cell.StoredType() == VT_VARIANT) {}
};

Value Refuse(Context& ctx, RuntimeError error) {
  ctx.RaiseRuntimeError(error);
  return {};
}

// Booleans and Bytes compute as Integers.
Value AsNumber(const Value& value) {
  return value.type == VT_BOOL || value.type == VT_UI1 ? Value::Integer(value.lVal) : value;
}

template <typename Number>
Number Apply(Opcode op, Number x, Number y) {
  return op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
}

// Currency is a 64-bit count of ten-thousandths. Sums work on the counts directly: 1.5 + 2.25 is
// 15000 + 22500 = 37500, or 3.75. A product of counts would be 10,000 times too large, so VarCyMul
// does it.
Value CurrencyArithmetic(Context& ctx, Opcode op, const Value& x, const Value& y) {
  const CY left{.int64 = x.ToCurrency(ctx)};
  const CY right{.int64 = y.ToCurrency(ctx)};
  int64_t result = 0;
  bool overflow = false;
  if (op == OP_ADD) {
    overflow = __builtin_add_overflow(left.int64, right.int64, &result);
  } else if (op == OP_SUB) {
    overflow = __builtin_sub_overflow(left.int64, right.int64, &result);
  } else {
    CY product{};
    overflow = FAILED(VarCyMul(left, right, &product));
    result = product.int64;
  }
  return overflow ? Refuse(ctx, RuntimeError::Overflow) : Value::Currency(result);
}

// Addition, subtraction and multiplication, in the wider of the two types.
Value Arithmetic(Context& ctx, Opcode op, const Operand& left, const Operand& right) {
  const Value x = AsNumber(left.value);
  const Value y = AsNumber(right.value);
  const bool widens = left.bVariant || right.bVariant;

  // Works because the VARTYPE numbers rise in the wanted order: Empty, Integer, Long, Single,
  // Double, Currency, Date, String. A Double and a Currency thus compute as Currency. Types
  // outside the cases are refused below.
  switch (std::max(x.type, y.type)) {
    case VT_EMPTY:
      return Value::Integer(0);
    case VT_I2: {
      // Two Integers cannot overflow a Long, as even 32768 * 32768 fits. 300 * 200 stays the Long
      // 60000 if either operand is a Variant; otherwise it must go back into an Integer, which
      // ends at 32767.
      const Value exact = Value::Long(Apply(op, x.ToLong(ctx), y.ToLong(ctx)));
      return widens ? exact : exact.ToSimple(ctx, VT_I2);
    }
    case VT_I4:
      // Unsigned arithmetic makes overflow wrap without undefined behaviour: 2147483647 + 1 gives
      // -2147483648 and no error.
      return Value::Long(Apply<uint32_t>(op, x.ToLong(ctx), y.ToLong(ctx)));
    case VT_R4: {
      const Value exact = Value::Double(Apply<double>(op, x.ToSingle(ctx), y.ToSingle(ctx)));
      return widens ? exact : exact.ToSimple(ctx, VT_R4);
    }
    case VT_CY:
      return CurrencyArithmetic(ctx, op, x, y);
    case VT_DATE: {
      // A date moved by a number of days is a date; the days between two dates are a number.
      const Value days = Value::Double(Apply(op, x.ToDouble(ctx), y.ToDouble(ctx)));
      // Only the right operand's type is asked, so a number minus a date is a plain number too, as
      // is any product.
      const bool isDate = op == OP_ADD || (op == OP_SUB && y.type != VT_DATE);
      return isDate ? days.ToSimple(ctx, VT_DATE) : days;
    }
    case VT_R8:
    case VT_BSTR:
      return Value::Double(Apply(op, x.ToDouble(ctx), y.ToDouble(ctx)));
  }
  return Refuse(ctx, RuntimeError::TypeMismatch);
}

Value Divide(Context& ctx, const Value& x, const Value& y) {
  const double divisor = y.ToDouble(ctx);
  // Tested beforehand, because floating-point division by zero would give an infinity or a NaN and
  // no error.
  if (divisor == 0) return Refuse(ctx, RuntimeError::DivisionByZero);
  return Value::Double(x.ToDouble(ctx) / divisor);
}

Value Remainder(Context& ctx, const Value& x, const Value& y) {
  // Both operands become Longs first, so a divisor of 0.25 counts as zero.
  const int32_t divisor = y.ToLong(ctx);
  if (divisor == 0) return Refuse(ctx, RuntimeError::DivisionByZero);
  const int32_t dividend = x.ToLong(ctx);
  return Value::Long(divisor == -1 ? 0 : dividend % divisor);  // the processor traps on MIN / -1
}

int32_t Bitwise(Opcode op, int32_t x, int32_t y) {
  switch (op) {
    case OP_AND:
      return x & y;
    case OP_OR:
      return x | y;
    case OP_XOR:
      return x ^ y;
    case OP_EQV:
      return ~(x ^ y);
    // Whatever is not listed is taken for an implication: 0 for x = -1 and y = 0, -1 for the other
    // pairs of 0 and -1.
    default:
      return ~x | y;
  }
}

// Texts compare without regard to case; a text and a number compare as numbers.
Order Compare(Context& ctx, const Value& left, const Value& right) {
  const Value x = AsNumber(left);
  const Value y = AsNumber(right);
  // Takes in Empty, whose type number is 0. Empty against a text goes on to the next test and
  // compares as a text.
  if (x.type <= VT_I4 && y.type <= VT_I4) return OrderOf(x.ToLong(ctx), y.ToLong(ctx));

  const auto isText = [](const Value& v) { return v.type == VT_BSTR || v.type == VT_EMPTY; };
  if (isText(x) && isText(y)) {
    return OrderOf(CompareNoCase(x.ToString(ctx).View(), y.ToString(ctx).View()), 0);
  }

  const double first = x.ToDouble(ctx);
  // After a failed first conversion the second is skipped, so the first error stands. The order
  // given then does not count, as the callers ask Failed().
  return OrderOf(first, ctx.Failed() ? 0 : y.ToDouble(ctx));
}

// Any operator but concatenation.
Value Evaluate(Context& ctx, Opcode op, const Operand& left, const Operand& right) {
  const Value& x = left.value;
  const Value& y = right.value;
  switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
      return Arithmetic(ctx, op, left, right);
    case OP_DIV:
      return Divide(ctx, AsNumber(x), AsNumber(y));
    case OP_MOD:
      return Remainder(ctx, x, y);
    case OP_POW:
      return Value::Double(std::pow(AsNumber(x).ToDouble(ctx), AsNumber(y).ToDouble(ctx)));
    case OP_IS:
      return Value::Boolean(x.ToObject(ctx) == y.ToObject(ctx));
    default:
      // OrdersOf gives a set of bits, one for each order that satisfies the comparison, and zero
      // for an operator that is no comparison.
      if (const uint8_t orders = OrdersOf(op)) return Value::Boolean(orders & Compare(ctx, x, y));
      const int32_t bits = Bitwise(op, x.ToLong(ctx), y.ToLong(ctx));
      return x.type == VT_BOOL && y.type == VT_BOOL ? Value::Boolean(bits) : Value::Long(bits);
  }
}

Value Negate(Context& ctx, const Value& x) {
  switch (x.type) {
    case VT_EMPTY:
      return Value::Integer(0);
    case VT_I2:
      // Negated as a Long, since -(-32768) = 32768 does not fit an Integer.
      return Value::Long(-x.lVal).ToSimple(ctx, VT_I2);
    case VT_I4:
      return x.lVal == INT32_MIN ? Refuse(ctx, RuntimeError::Overflow) : Value::Long(-x.lVal);
    case VT_R4:
      // Subtracting from 0 turns zero into plain zero, where a minus sign would give negative
      // zero.
      return Value::Single(0 - x.fltVal);
    case VT_R8:
    case VT_DATE:
      return Value::Double(0 - x.dblVal);
  }
  return Refuse(ctx, RuntimeError::TypeMismatch);
}

Value Complement(Context& ctx, const Value& x) {
  if (x.type == VT_I2 || x.type == VT_BOOL) return Value::Whole(x.type, ~x.lVal);
  return Value::Long(~x.ToLong(ctx));
}

// Works on copies of the two cells' default properties: asking an object can run any code.
template <typename Work>
[[gnu::noinline]] void OnDefaultProperties(Context& ctx, const Variable& left,
                                           const Variable& right, Work work) {
  Variable leftCopy;
  Variable rightCopy;
  FetchDefaultProperty(ctx, left, leftCopy);
  // Both properties are fetched before `work` reads either, so code run by the second object
  // cannot disturb operands already in use.
  if (!ctx.Failed()) FetchDefaultProperty(ctx, right, rightCopy);
  if (!ctx.Failed()) work(Operand(leftCopy), Operand(rightCopy));
}

// Works on the two cells as they are, or, where either holds an object and `asObjects` is false,
// on copies of their default properties.
template <typename Work>
void OnOperands(Context& ctx, const Variable& left, const Variable& right, bool asObjects,
                Work work) {
  const Operand x(left);
  const Operand y(right);
  // The default properties are left to a function that is not inlined, which keeps this rare path
  // out of the flattened EvalBinary.
  if (asObjects || (x.value.type != VT_DISPATCH && y.value.type != VT_DISPATCH)) return work(x, y);
  OnDefaultProperties(ctx, left, right, work);
}

// How two cells compare; unordered after an error.
Order CompareCells(Context& ctx, const Variable& left, const Variable& right) {
  Order order = kUnordered;
  OnOperands(ctx, left, right, false,
             [&](const Operand& x, const Operand& y) { order = Compare(ctx, x.value, y.value); });
  return ctx.Failed() ? kUnordered : order;
}

void Operate(Context& ctx, Opcode op, const Operand& left, const Operand& right, Variable& result) {
  const bool bothTexts = left.value.type == VT_BSTR && right.value.type == VT_BSTR;
  // By + only two texts are joined: "1" + "2" gives "12", but "1" + 2 gives the number 3.
  if (op == OP_CONCAT || (op == OP_ADD && bothTexts)) {
    return result.Concatenate(ctx, left.value, right.value);
  }
  // The value is complete before `result` changes, so `result` may be one of the operands, as it
  // is in AddStep.
  const Value value = Evaluate(ctx, op, left, right);
  if (!ctx.Failed()) result.Assign(ctx, value);
}

}  // namespace

void FetchDefaultProperty(Context& ctx, const Variable& operand, Variable& copy) {
  const Value value = operand.Read();
  if (value.type != VT_DISPATCH) return copy.Assign(ctx, value);
  OwnedVariant property;
  if (InvokeDefaultProperty(ctx, value.pdispVal, property)) copy.FromVariant(ctx, property);
  // A default property that is itself an object is not followed any further.
  if (copy.GetCurrentType() == VT_DISPATCH) ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
}

void EvalUnary(Context& ctx, Opcode op, const Variable& operand, Variable& result) {
  const Value x = operand.Read();
  // Complement gets the value as it is, because a Boolean has to stay one; AsNumber would make it
  // an Integer.
  const Value value = op == OP_NEG ? Negate(ctx, AsNumber(x)) : Complement(ctx, x);
  if (!ctx.Failed()) result.Assign(ctx, value);
}

[[gnu::flatten]] void EvalBinary(Context& ctx, Opcode op, const Variable& left,
                                 const Variable& right, Variable& result) {
  OnOperands(ctx, left, right, op == OP_IS,
             [&](const Operand& x, const Operand& y) { Operate(ctx, op, x, y, result); });
}

bool Holds(Context& ctx, Opcode comparison, const Variable& left, const Variable& right) {
  const Order order = CompareCells(ctx, left, right);
  return !ctx.Failed() && (OrdersOf(comparison) & order);
}

bool PassesLimit(Context& ctx, const Variable& counter, const Variable& limit, bool upward) {
  const Order order = CompareCells(ctx, counter, limit);
  if (ctx.Failed()) return false;
  // A NaN is neither above nor below the limit, so without the error the loop would never end.
  if (order == kUnordered) ctx.RaiseRuntimeError(RuntimeError::Overflow);
  // Reaching the limit does not pass it: counting from 1 to 3, the body still runs at 3 and the
  // loop ends at 4.
  return order == (upward ? kGreater : kLess);
}

bool IsPositive(Context& ctx, const Variable& step) {
  const Value x = AsNumber(step.Read());
  if (x.type == VT_CY) return x.cyVal > 0;
  const double by = x.ToDouble(ctx);
  if (std::isnan(by)) ctx.RaiseRuntimeError(RuntimeError::Overflow);
  // A step of zero counts as downward, so such a loop ends only once its counter is below the
  // limit.
  return by > 0;
}

void Increment(Context& ctx, Variable& counter) {
  const Value x = AsNumber(counter.Read());
  switch (x.type) {
    case VT_I2:
      // At 32767 the next value is the Long 32768, not a wrapped Integer.
      return counter.Assign(ctx, Value::Whole(x.lVal < INT16_MAX ? VT_I2 : VT_I4, x.lVal + 1));
    case VT_I4:
      if (x.lVal < INT32_MAX) return counter.Assign(ctx, Value::Long(x.lVal + 1));
      ctx.RaiseRuntimeError(RuntimeError::Overflow);
      return;
    case VT_R4:
      return counter.Assign(ctx, Value::Single(x.fltVal + 1));
    case VT_R8:
    case VT_DATE:
      return counter.Assign(ctx, {.type = x.type, .dblVal = x.dblVal + 1});
  }
  ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
}

void AddStep(Context& ctx, Variable& counter, const Variable& step) {
  const Value x = AsNumber(counter.Read());
  const Value by = AsNumber(step.Read());
  const auto isWhole = [](const Value& n) { return n.type == VT_I2 || n.type == VT_I4; };
  int32_t sum = 0;
  const bool inLong = (x.type == VT_I4 || by.type == VT_I4) && isWhole(x) && isWhole(by);
  // OP_ADD wraps Longs silently, which could keep a counter from ever passing its limit, so
  // 2147483640 + 10 is caught here. The sum serves only this test; EvalBinary computes it again
  // with the usual rules for types.
  if (inLong && __builtin_add_overflow(x.lVal, by.lVal, &sum)) {
    ctx.RaiseRuntimeError(RuntimeError::Overflow);
  } else {
    EvalBinary(ctx, OP_ADD, counter, step, counter);
  }
}

}  // namespace talmic
