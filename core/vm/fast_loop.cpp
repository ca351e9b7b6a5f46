// The loop in which a script spends its time. Each shortcut handles the common operands of its
// instruction, with the results of instructions.cpp, and leaves anything else untouched: a miss
// simply ends the loop at that step.

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>

#include "core/values/array.h"
#include "core/vm/executor.h"
#include "core/vm/fast_cell.h"
#include "core/vm/fast_elements.h"
#include "core/vm/fast_texts.h"
#include "core/vm/interruption.h"
#include "core/vm/operators.h"

namespace talmic {
namespace {

template <typename Op>
bool Arithmetic(FastCell a, FastCell b, FastCell d, Op op) {
  if (a.IsWhole() && b.IsWhole()) {
    const int32_t n = op(static_cast<uint32_t>(a.Whole()), static_cast<uint32_t>(b.Whole()));
    if (a.Type() == VT_I4 || b.Type() == VT_I4 || a.IsVariant() || b.IsVariant()) {
      return d.PutWhole(VT_I4, n);
    }
    return n == static_cast<int16_t>(n) && d.PutWhole(VT_I2, n);
  }
  double x, y;
  return a.GetDouble(x) && b.GetDouble(y) && d.PutDouble(op(x, y));
}

// Add, Subtract or Multiply.
bool ArithmeticOf(Shortcut shortcut, FastCell a, FastCell b, FastCell d) {
  switch (shortcut) {
    case Shortcut::Add:
      return Arithmetic(a, b, d, std::plus());
    case Shortcut::Subtract:
      return Arithmetic(a, b, d, std::minus());
    default:
      return Arithmetic(a, b, d, std::multiplies());
  }
}

// The second of a pair misses as it would alone, after the first has left its value.
bool ArithmeticPair(const Step& step, Variable* frame, FastCell a, FastCell b, FastCell d) {
  const FastCell value = step.c.In(frame);
  const FastCell other = step.e.In(frame);
  if (!ArithmeticOf(step.pair[0], a, b, value)) return false;
  return ArithmeticOf(step.pair[1], step.bValueFirst ? value : other,
                      step.bValueFirst ? other : value, d);
}

bool Divide(FastCell a, FastCell b, FastCell d) {
  double x, y;
  return a.GetDouble(x) && b.GetDouble(y) && y != 0 && d.PutDouble(x / y);
}

bool Remainder(FastCell a, FastCell b, FastCell d) {
  int32_t x, y;
  return a.GetLong(x) && b.GetLong(y) && y > 0 && d.PutWhole(VT_I4, x % y);
}

template <typename Op>
bool Bitwise(FastCell a, FastCell b, FastCell d, Op op) {
  if (!a.IsWholeOrBoolean() || !b.IsWholeOrBoolean()) return false;
  const bool logical = a.Type() == VT_BOOL && b.Type() == VT_BOOL;
  return d.PutWhole(logical ? VT_BOOL : VT_I4, op(a.Whole(), b.Whole()));
}

bool Negate(FastCell a, FastCell d) {
  if (a.Type() == VT_R8) return d.PutDouble(0 - a.Real());
  const int32_t smallest = a.Type() == VT_I2 ? INT16_MIN : INT32_MIN;
  return a.IsWhole() && a.Whole() != smallest && d.PutWhole(a.Type(), -a.Whole());
}

// Two numbers of which one is not a number (NaN) compare on the general path, which does not let a
// For loop go on with them.
bool Compare(FastCell a, FastCell b, uint8_t orders, bool& holds) {
  if (a.IsWhole() && b.IsWhole()) return holds = orders & OrderOf(a.Whole(), b.Whole()), true;
  double x, y;
  if (!a.GetDouble(x) || !b.GetDouble(y)) return false;
  const Order order = OrderOf(x, y);
  holds = orders & order;
  return order != kUnordered;
}

// The comparison's Boolean, and a whole number or a Boolean, as Bitwise() takes them.
bool CompareThenLogic(const Step& step, Variable* frame, FastCell a, FastCell b, FastCell d) {
  const FastCell other = step.e.In(frame);
  bool holds = false;
  if (!other.IsWholeOrBoolean() || !Compare(a, b, step.orders, holds)) return false;
  const int32_t value = -holds;
  const int32_t n = step.pair[1] == Shortcut::And ? value & other.Whole() : value | other.Whole();
  return d.PutWhole(other.Type() == VT_BOOL ? VT_BOOL : VT_I4, n);
}

// Where a comparison of two numbers leads, or null as above.
const Step* JumpOnOrder(const Step& step, double x, double y) {
  const Order order = OrderOf(x, y);
  if (order == kUnordered) return nullptr;
  return step.orders & order ? step.pNext : step.pTarget;
}

// Steps a For loop's counter, whose new value has the type given. One that would leave that type
// is left to the general path.
bool Count(FastCell counter, FastCell limit, int32_t step, VARTYPE type, bool& goesOn) {
  if (!counter.IsWhole() || !limit.IsWhole()) return false;
  int32_t n = 0;
  if (__builtin_add_overflow(counter.Whole(), step, &n)) return false;
  if (type == VT_I2 && n != static_cast<int16_t>(n)) return false;
  if (!counter.PutWhole(type, n)) return false;
  goesOn = step > 0 ? n <= limit.Whole() : n >= limit.Whole();
  return true;
}

bool Rebind(const Step& step, Variable* frame, FastCell array, FastCell first, FastCell record) {
  const size_t index = FindElementOf(step, frame, array, first);
  return index != kNoElement && record.RebindElement(array, index);
}

// What a shortcut does with the fields of records among its operands: a field lends its number
// for one step where the shortcut writes no operand but d.
enum class FieldUse : uint8_t { None, Reads, Writes };

FieldUse FieldUseOf(Shortcut shortcut) {
  switch (shortcut) {
    case Shortcut::Move:
    case Shortcut::Add:
    case Shortcut::Subtract:
    case Shortcut::Multiply:
    case Shortcut::Divide:
    case Shortcut::Remainder:
    case Shortcut::And:
    case Shortcut::Or:
    case Shortcut::Not:
    case Shortcut::Negate:
    case Shortcut::Compare:
    case Shortcut::LoadElement:
      return FieldUse::Writes;
    case Shortcut::JumpIfFalse:
    case Shortcut::CompareAndJump:
    case Shortcut::CompareAndAlsoJump:
    case Shortcut::CompareOrElseJump:
    case Shortcut::JumpOnAnd:
    case Shortcut::JumpOnOr:
    case Shortcut::BindElement:
    case Shortcut::StoreElement:  // d is the value stored
      return FieldUse::Reads;
    default:
      return FieldUse::None;
  }
}

// False when a field is an operand of a shortcut that cannot take it. Afterwards `written` is the
// loan of the field that the shortcut writes, or null.
bool LendFields(FieldUse use, FastCell& a, FastCell& b, FastCell& d, FastCell::Loan* loans,
                const FastCell::Loan*& written) {
  written = nullptr;
  if (use == FieldUse::None) return !a.IsPart() && !b.IsPart() && !d.IsPart();
  // A field that takes the value of a step that reads it, as in x = x + y, lends but once.
  const bool dIsA = &d.Cell() == &a.Cell();
  if (!(a.LendPart(loans[0]) && b.LendPart(loans[1]))) return false;
  if (dIsA) {
    d = a;
  } else if (!d.LendPart(loans[2], use != FieldUse::Writes)) {
    return false;
  }
  const FastCell::Loan& loan = loans[dIsA ? 0 : 2];
  if (use == FieldUse::Writes && loan.pPart) written = &loan;
  // A Variant part takes back any simple value, as the one list of them says how each lies, so
  // whatever moves anything else into one, such as a text, goes the general way.
  return !written || written->partType != VT_VARIANT || a.IsSimple();
}

// An element holds a number, or a Variant that holds a simple value.
bool Load(VARTYPE type, const void* element, FastCell d) {
  if (!element) return false;
  if (type != VT_VARIANT) return IsSimpleType(type) && d.PutSimple(type, LoadSimple(type, element));
  const auto* variant = static_cast<const VARIANT*>(element);
  const VARTYPE held = variant->vt;
  return IsSimpleType(held) && d.PutSimple(ArrivesAs(held), LoadSimple(held, &variant->llVal));
}

bool Store(VARTYPE type, void* element, FastCell value) {
  if (!element) return false;
  if (type == VT_VARIANT) {
    auto* variant = static_cast<VARIANT*>(element);
    if (!IsSimpleType(variant->vt) || !value.IsSimple()) return false;
    variant->vt = value.Type();
    StoreSimple(value.Type(), value.Bits(), &variant->llVal);
    return true;
  }
  if (type == VT_I4) return value.GetLong(*static_cast<int32_t*>(element));
  if (type == VT_R8) return value.GetDouble(*static_cast<double*>(element));

  const bool fits = value.Type() == type
                        ? IsSimpleType(type)
                        : type == VT_I2 && value.IsWhole() && std::in_range<int16_t>(value.Whole());
  if (fits) StoreSimple(type, value.Bits(), element);
  return fits;
}

// The shortcuts that work on a, b and d alone, as cases of a switch that has `done`, `holds` and
// `taken`, which sends the step to its target: the loop runs them, and so does a step whose fields
// have lent it their numbers. A list rather than a function, for the loop must stay one flat
// switch: a second one, or a call, behind its default costs every step (doubles and compound ran a
// quarter slower so). An And or Or fed by a comparison jumps as d And True is d, d And False 0,
// d Or False d and d Or True -1. The loop picks its next step after the switch, which spares it
// one value to keep through the cases.
#define TALMIC_OPERAND_SHORTCUTS(step)                                         \
  case Shortcut::JumpIfFalse:                                                  \
    done = a.IsWholeOrBoolean();                                               \
    taken = a.Whole() == -int32_t{(step).bNegates};                            \
    break;                                                                     \
  case Shortcut::Add:                                                          \
    done = Arithmetic(a, b, d, std::plus());                                   \
    break;                                                                     \
  case Shortcut::Subtract:                                                     \
    done = Arithmetic(a, b, d, std::minus());                                  \
    break;                                                                     \
  case Shortcut::Multiply:                                                     \
    done = Arithmetic(a, b, d, std::multiplies());                             \
    break;                                                                     \
  case Shortcut::Divide:                                                       \
    done = Divide(a, b, d);                                                    \
    break;                                                                     \
  case Shortcut::Remainder:                                                    \
    done = Remainder(a, b, d);                                                 \
    break;                                                                     \
  case Shortcut::And:                                                          \
    done = Bitwise(a, b, d, std::bit_and());                                   \
    break;                                                                     \
  case Shortcut::Or:                                                           \
    done = Bitwise(a, b, d, std::bit_or());                                    \
    break;                                                                     \
  case Shortcut::Not:                                                          \
    done = a.IsWholeOrBoolean() && d.PutWhole(a.Type(), ~a.Whole());           \
    break;                                                                     \
  case Shortcut::Negate:                                                       \
    done = Negate(a, d);                                                       \
    break;                                                                     \
  case Shortcut::Compare:                                                      \
    done = Compare(a, b, (step).orders, holds) && d.PutWhole(VT_BOOL, -holds); \
    break;                                                                     \
  case Shortcut::CompareAndJump:                                               \
    done = Compare(a, b, (step).orders, holds);                                \
    taken = !holds;                                                            \
    break;                                                                     \
  case Shortcut::CompareAndAlsoJump:                                           \
    done = d.IsWholeOrBoolean() && Compare(a, b, (step).orders, holds);        \
    taken = !holds || d.Whole() == 0;                                          \
    break;                                                                     \
  case Shortcut::CompareOrElseJump:                                            \
    done = d.IsWholeOrBoolean() && Compare(a, b, (step).orders, holds);        \
    taken = !holds && d.Whole() == 0;                                          \
    break;                                                                     \
  case Shortcut::JumpOnAnd:                                                    \
    done = a.IsWholeOrBoolean() && b.IsWholeOrBoolean();                       \
    taken = (a.Whole() & b.Whole()) == -int32_t{(step).bNegates};              \
    break;                                                                     \
  case Shortcut::JumpOnOr:                                                     \
    done = a.IsWholeOrBoolean() && b.IsWholeOrBoolean();                       \
    taken = (a.Whole() | b.Whole()) == -int32_t{(step).bNegates};              \
    break;                                                                     \
  case Shortcut::LoadElement:                                                  \
    done = Load(BaseType(a.Type()), ElementOf((step), frame, a, b), d);        \
    break;                                                                     \
  case Shortcut::BindElement:                                                  \
    done = Rebind((step), frame, a, b, d);                                     \
    break;                                                                     \
  case Shortcut::StoreElement:                                                 \
    done = Store(BaseType(a.Type()), ElementOf((step), frame, a, b), d);       \
    break;

// A number as a Double: that of a Double part, or a cell's Integer, Long or Double.
bool ReadDouble(FastCell operand, double& x) {
  if (const std::byte* at = operand.PartOf(VT_R8)) return x = FastCell::RealAt(at), true;
  return operand.GetDouble(x);
}

bool PutDouble(FastCell d, double x) {
  if (std::byte* at = d.PartOf(VT_R8)) return FastCell::PutRealAt(VT_R8, at, x), true;
  return !d.IsPart() && d.PutDouble(x);
}

// The Integer or Long of a part or a cell. `wide` tells a Long, or a Variant's Integer, which
// widens the arithmetic's value to a Long.
bool ReadWhole(FastCell operand, int32_t& n, bool& wide) {
  if (!operand.IsPart()) {
    wide = operand.Type() == VT_I4 || operand.IsVariant();
    return operand.IsWhole() && (n = operand.Whole(), true);
  }
  wide = true;
  if (const std::byte* at = operand.PartOfInLine(VT_I4)) {
    return n = FastCell::WholeAt(VT_I4, at), true;
  }
  wide = false;
  if (const std::byte* at = operand.PartOfInLine(VT_I2)) {
    return n = FastCell::WholeAt(VT_I2, at), true;
  }
  return false;
}

// A whole number into a cell, or into a part of a number type. One that is not wide must fit an
// Integer.
bool PutWhole(FastCell d, int32_t n, bool wide) {
  if (!wide && n != static_cast<int16_t>(n)) return false;
  if (!d.IsPart()) return d.PutWhole(wide ? VT_I4 : VT_I2, n);
  if (std::byte* at = d.PartOfInLine(VT_I4)) return FastCell::PutWholeAt(VT_I4, at, n), true;
  if (std::byte* at = d.PartOfInLine(VT_R8)) return FastCell::PutRealAt(VT_R8, at, n), true;
  std::byte* at = d.PartOfInLine(VT_I2);
  const bool fits = at && n == static_cast<int16_t>(n);
  if (fits) FastCell::PutWholeAt(VT_I2, at, n);
  return fits;
}

// n = n + y, where n is a Long field and y a whole number in a cell, with the Long's wrapping.
template <typename Op>
bool OnLongField(FastCell n, FastCell y, Op op) {
  std::byte* const field = n.PartOf(VT_I4);
  if (!field || !y.IsWhole()) return false;
  const auto x = static_cast<uint32_t>(FastCell::WholeAt(VT_I4, field));
  return FastCell::PutWholeAt(VT_I4, field, op(x, static_cast<uint32_t>(y.Whole()))), true;
}

// The work that a step does in place where Double fields take part, on them and on numbers in
// cells. The commonest work on a Long field, counting, is done here too.
struct OnDoubles {
  static bool Read(FastCell operand, double& x) { return ReadDouble(operand, x); }
  static bool Move(FastCell a, FastCell d) {
    double x;
    return ReadDouble(a, x) && PutDouble(d, x);
  }

  // Two whole numbers keep their own arithmetic, with its overflow.
  template <typename Op>
  static bool Arithmetic(FastCell a, FastCell b, FastCell d, Op op) {
    std::byte* const field = a.PartOf(VT_R8);
    double x, y;
    if (field) {
      x = FastCell::RealAt(field);
    } else if (!a.GetDouble(x)) {
      return &d.Cell() == &a.Cell() && OnLongField(a, b, op);
    }
    if (!ReadDouble(b, y) || (a.IsWhole() && b.IsWhole())) return false;
    // As in x = x + y, where the field is found but once.
    if (field && &d.Cell() == &a.Cell()) return FastCell::PutRealAt(VT_R8, field, op(x, y)), true;
    return PutDouble(d, op(x, y));
  }
};

// The same where Integer and Long fields take part, whose arithmetic wraps as a Long's does.
struct OnWholes {
  static bool Read(FastCell operand, double& x) {
    int32_t n;
    bool wide;
    if (ReadDouble(operand, x)) return true;
    return ReadWhole(operand, n, wide) && (x = n, true);
  }
  static bool Move(FastCell a, FastCell d) {
    int32_t n;
    bool wide;
    return ReadWhole(a, n, wide) && PutWhole(d, n, wide);
  }

  template <typename Op>
  static bool Arithmetic(FastCell a, FastCell b, FastCell d, Op op) {
    if (&d.Cell() == &a.Cell() && OnLongField(a, b, op)) return true;
    int32_t x, y;
    bool wideX, wideY;
    if (!ReadWhole(a, x, wideX) || !ReadWhole(b, y, wideY)) return false;
    return PutWhole(d, op(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), wideX || wideY);
  }
};

// The commonest work with fields, done where they lie: arithmetic, moves and comparisons that
// jump. Null for anything else, which changes nothing.
template <typename Lane>
const Step* StepInPlace(const Step& step, FastCell a, FastCell b, FastCell d) {
  double x, y;
  bool done = false;
  switch (step.shortcut) {
    case Shortcut::Move:
      done = Lane::Move(a, d);
      break;
    case Shortcut::Add:
      done = Lane::Arithmetic(a, b, d, std::plus());
      break;
    case Shortcut::Subtract:
      done = Lane::Arithmetic(a, b, d, std::minus());
      break;
    case Shortcut::Multiply:
      done = Lane::Arithmetic(a, b, d, std::multiplies());
      break;
    case Shortcut::Divide:
      done = Lane::Read(a, x) && Lane::Read(b, y) && y != 0 && PutDouble(d, x / y);
      break;
    case Shortcut::CompareAndJump:
      return Lane::Read(a, x) && Lane::Read(b, y) ? JumpOnOrder(step, x, y) : nullptr;
    default:
      break;
  }
  return done ? step.pNext : nullptr;
}

// A number where Singles or Dates take part, read from a part or a cell of its own type.
struct Number {
  VARTYPE type = VT_EMPTY;  // VT_I2, VT_I4, VT_R4, VT_R8 or VT_DATE
  double x = 0;             // exactly, a Single's too
  bool widens = false;      // a Variant's, whose arithmetic widens a Single to a Double

  bool Read(FastCell operand) {
    int64_t bits = operand.Bits();
    if (operand.IsPart()) {
      const std::byte* at = operand.PartData();
      type = operand.PartType();
      if (!at || !IsSimpleType(type)) return false;
      bits = LoadSimple(type, at);
    } else {
      widens = operand.IsVariant();
      type = operand.Type();
      if (widens && !operand.IsSimple()) return false;
    }
    switch (type) {
      case VT_I2:
      case VT_I4:
        return x = static_cast<int32_t>(bits), true;
      case VT_R4:
        return x = std::bit_cast<float>(static_cast<uint32_t>(bits)), true;
      case VT_R8:
      case VT_DATE:
        return x = std::bit_cast<double>(bits), true;
    }
    return false;
  }

  // Into a part or a cell of a Single, a Double or a Date, converted as an assignment converts, or
  // as it is into a Variant. False where that would overflow, and for anything else.
  bool Put(FastCell d) const {
    std::byte* at = nullptr;
    VARTYPE to = d.IsVariant() ? type : d.Type();
    if (d.IsPart()) {
      at = d.PartData();
      to = d.PartType();
      if (!at) return false;
    }
    if (to == VT_R4 && !(std::fabs(x) <= FLT_MAX)) return false;
    if (to == VT_DATE && !IsDay(x)) return false;
    if (to != VT_R4 && to != VT_R8 && to != VT_DATE) return false;
    if (!at) return d.PutReal(to, x);
    return FastCell::PutRealAt(to, at, x), true;
  }
};

// The arithmetic of Singles and Dates: in the wider type of the two, a Single's in Doubles of
// Singles, and a date moved by a number of days is a date. Whole numbers alone are not for here.
template <typename Op>
bool SingleOrDateArithmetic(FastCell a, FastCell b, FastCell d, Shortcut shortcut, Op op) {
  Number x, y, result;
  if (!x.Read(a) || !y.Read(b)) return false;
  switch (std::max(x.type, y.type)) {
    case VT_R4:
      result.x = op(static_cast<double>(static_cast<float>(x.x)),
                    static_cast<double>(static_cast<float>(y.x)));
      if (x.widens || y.widens) {
        result.type = VT_R8;
      } else if (std::fabs(result.x) <= FLT_MAX) {
        result = {VT_R4, static_cast<float>(result.x)};
      } else {
        return false;
      }
      break;
    case VT_R8:
      result = {VT_R8, op(x.x, y.x)};
      break;
    case VT_DATE:
      // A date times a number, and the days between two dates, are numbers.
      result = {VT_DATE, op(x.x, y.x)};
      if (shortcut == Shortcut::Multiply || (shortcut == Shortcut::Subtract && y.type == VT_DATE)) {
        result.type = VT_R8;
      }
      if (result.type == VT_DATE && !IsDay(result.x)) return false;
      break;
    default:
      return false;
  }
  return result.Put(d);
}

// Arithmetic, moves and comparisons that jump, where Singles or Dates take part. Null for anything
// else, which changes nothing.
const Step* StepOnSinglesAndDates(const Step& step, FastCell a, FastCell b, FastCell d) {
  Number x, y;
  bool done = false;
  switch (step.shortcut) {
    case Shortcut::Move:
      done = x.Read(a) && x.Put(d);
      break;
    case Shortcut::Add:
      done = SingleOrDateArithmetic(a, b, d, step.shortcut, std::plus());
      break;
    case Shortcut::Subtract:
      done = SingleOrDateArithmetic(a, b, d, step.shortcut, std::minus());
      break;
    case Shortcut::Multiply:
      done = SingleOrDateArithmetic(a, b, d, step.shortcut, std::multiplies());
      break;
    case Shortcut::Divide:
      done = x.Read(a) && y.Read(b) && y.x != 0 && Number{VT_R8, x.x / y.x, false}.Put(d);
      break;
    case Shortcut::CompareAndJump:
      return x.Read(a) && y.Read(b) ? JumpOnOrder(step, x.x, y.x) : nullptr;
    default:
      break;
  }
  return done ? step.pNext : nullptr;
}

// Out of the loop, whose registers are worth more to every other step (all ran a few hundredths
// slower with the whole numbers' lane inside).
[[gnu::flatten, gnu::noinline]] const Step* StepOnOtherNumbersInPlace(const Step& step, FastCell a,
                                                                      FastCell b, FastCell d) {
  if (const Step* next = StepInPlace<OnWholes>(step, a, b, d)) return next;
  return StepOnSinglesAndDates(step, a, b, d);
}

// Runs a step that has fields among a, b and d, which lend it their numbers unless the step can
// work where they lie. Gives the step to go on with, or null for a miss, which changes nothing.
const Step* StepWithFields(const Step& step, Variable* frame, FastCell a, FastCell b, FastCell d,
                           FastCell::Loan* loans) {
  // A whole number that is moved, as by a procedure that swaps two elements, has no use for the
  // Doubles' lane.
  const bool movesWhole = step.shortcut == Shortcut::Move && (a.PartType() | 1) == VT_I4;
  if (!movesWhole) {
    if (const Step* next = StepInPlace<OnDoubles>(step, a, b, d)) return next;
  }
  if (const Step* next = StepOnOtherNumbersInPlace(step, a, b, d)) return next;
  const FastCell::Loan* written = nullptr;
  if (!LendFields(FieldUseOf(step.shortcut), a, b, d, loans, written)) return nullptr;
  bool done = false;
  bool holds = false;
  bool taken = false;  // the step goes to its target
  switch (step.shortcut) {
    case Shortcut::Move:
      done = d.Put(a);
      break;
      TALMIC_OPERAND_SHORTCUTS(step)
    default:
      break;
  }
  if (!done) return nullptr;
  if (written) FastCell::Repay(*written);
  return taken ? step.pTarget : step.pNext;
}

// Takes up a step that the loop's switch has missed: one whose ByRef parameters stand for parts,
// fields or elements, which only the switch has seen, one on Singles and Dates in cells, or a
// text that a Variant element gives or takes. Out of line, as the loop has the fields' way once
// already.
[[gnu::flatten, gnu::noinline]] const Step* StepAfterMiss(const Step& step, Variable* frame,
                                                          FastCell a, FastCell b, FastCell d,
                                                          FastCell::Loan* loans) {
  if (!a.IsPart() && !b.IsPart() && !d.IsPart()) {
    if (const Step* next = StepOnSinglesAndDates(step, a, b, d)) return next;
    return a.Type() == (VT_ARRAY | VT_VARIANT) ? StepOnTexts(step, frame, a, b, d) : nullptr;
  }
  return step.bHasAlias ? StepWithFields(step, frame, a, b, d, loans) : nullptr;
}

// A parameter passed by value takes the number of a part as it takes that of a cell.
[[gnu::noinline]] bool PutField(FastCell parameter, FastCell argument) {
  int32_t n;
  bool wide;
  double x;
  if (ReadWhole(argument, n, wide)) return parameter.PutWhole(wide ? VT_I4 : VT_I2, n);
  if (ReadDouble(argument, x)) return parameter.PutDouble(x);
  FastCell::Loan loan;
  return argument.LendPart(loan) && parameter.Put(argument);
}

// These two are out of line, as the loop's own registers are worth more than a call.
[[gnu::noinline]] bool MoveText(FastCell a, FastCell d) {
  const String* text = a.OwnText();
  return text && d.PutText(*text);
}

[[gnu::noinline]] bool CallBuiltin(const ArgumentList& list, Variable* frame, FastCell d,
                                   BuiltinState& state) {
  std::array<Variable*, kMaxShortcutArguments> cells;
  const size_t count = list.operands.size();
  if (count > cells.size()) return false;
  for (size_t i = 0; i < count; ++i) cells[i] = &list.operands[i].In(frame).Resolve();
  return list.pCallee->pfnShortcut({cells.data(), count}, d.Cell(), state);
}

// Passes a copy of an argument that is not a number of the parameter's own type. A String's copy
// shares its text.
[[gnu::noinline]] bool PassCopy(FastCell parameter, FastCell argument) {
  if (argument.IsPart()) return PutField(parameter, argument);
  return parameter.Put(argument) || MoveText(argument, parameter);
}

// Opens the callee's level and gives its frame. A miss may leave parameters of the spare frame set;
// whoever uses that frame next sets them all anew. `maxLevels` is within the levels' capacity, so
// that opening one moves none.
[[gnu::flatten, gnu::noinline]] Variable* Enter(Run& run, const Step& call, Variable* frame,
                                                size_t maxLevels) {
  const ArgumentList& list = *call.pArguments;
  Routine& routine = *list.pRoutine;
  Variable* const callee = routine.SpareFrame();  // ready, as the planner made sure
  if (!callee || run.levels.size() >= maxLevels) return nullptr;
  if (run.levels.size() == run.levels.capacity()) __builtin_unreachable();
  run.levels.push_back({.pRoutine = &routine, .pFrame = callee, .pOpener = &call});

  // The planner made sure that there is an argument for each parameter. Only a ByRef parameter
  // stands for another cell, and the linker marks each call that passes one.
  const bool passesAliases = call.bHasAlias;
  for (const ArgumentList::Passing& passing : list.passings) {
    const FastCell parameter = callee[passing.nCell];
    Variable& given = passing.argument.In(frame);
    const FastCell argument = passesAliases ? given.Resolve() : given;
    if (passing.bByVal && parameter.PutSame(argument)) continue;
    const bool copies = passing.bByVal || argument.Cell().HoldsOwnValue();
    if (!(copies ? PassCopy(parameter, argument) : parameter.BindAlias(argument))) {
      run.levels.pop_back();
      return nullptr;
    }
  }
  routine.TakeReadyFrame();
  return callee;
}

// Hands back a value of another type than the one that takes it, or a String's text, which the
// taker shares.
[[gnu::noinline]] bool Convert(FastCell result, FastCell value) {
  return value.Put(result) || MoveText(result, value);
}

bool HandBack(FastCell result, FastCell value) {
  return value.PutSame(result) || Convert(result, value);
}

// Closes the procedure's level and gives the call that opened it. A miss may have cleared locals,
// which nothing reads any more.
[[gnu::flatten, gnu::noinline]] const Step* Leave(Run& run, Variable* frame) {
  const Level& level = run.Top();
  const Step* call = level.pOpener;
  if (!call || call->shortcut != Shortcut::Call) return nullptr;
  if (!run.loops.empty() && run.loops.back().pFrame == frame) return nullptr;

  for (const uint16_t cell : level.pRoutine->CellsToClear()) {
    if (!FastCell(frame[cell]).Clear()) return nullptr;
  }
  const FastCell result = frame[Routine::kResultCell];
  Variable* const caller = (&level - 1)->pFrame;
  Variable& taker = call->d.In(caller);
  const bool handed = call->bTakesValue
                          ? HandBack(result, call->bHasAlias ? taker.Resolve() : taker)
                          : result.IsSimple();
  if (!handed) return nullptr;

  result.Cell().Clear();
  level.pRoutine->Recycle(frame);
  run.levels.pop_back();
  return call;
}

// A Function's value, as often as not, is the last thing that it moves, and a procedure that
// swaps two elements ends with a move as well: the move's step returns too, and goes on as the
// call would. Otherwise it goes on to the Return, which misses as well.
inline bool ReturnAfterMove(Run& run, Variable*& frame, const Step*& step) {
  const Step* const call = Leave(run, frame);
  if (!call) return false;
  frame = run.Top().pFrame;
  step = call;
  return true;
}

// Whether the loop ends where the code goes back.
template <Polling kPolling>
bool PollsBack() {
  return kPolling == Polling::Yields ||
         (kPolling == Polling::Interrupts && Interruption::AnyRequested());
}

// With Polling::Yields the loop also ends wherever the host's yield callback is due, and with
// Polling::Interrupts where the code goes back while a run is being interrupted; a host that needs
// neither pays nothing for them. The loop starts a page. Calls and returns are out of line: in
// line, they made Fib and Tak a tenth faster but cost every other step its registers, and whole
// numbers ran a third slower.
template <Polling kPolling>
[[gnu::flatten, gnu::noinline, gnu::aligned(4096)]] const Step* Loop(Run& run, const Step* step,
                                                                     size_t maxLevels,
                                                                     BuiltinState& builtins) {
  Variable* frame = run.Top().pFrame;

  for (;;) {
    FastCell a = step->a.In(frame);
    FastCell b = step->b.In(frame);
    FastCell d = step->d.In(frame);
    if (step->bIndirect) [[unlikely]] {
      if (step->bHasAlias) {
        a.Resolve();
        b.Resolve();
        d.Resolve();
      }
      // ByRef parameters that stand for parts, such as elements, take the fields' way at once.
      const bool inParts = step->bHasAlias && (a.IsPart() || b.IsPart() || d.IsPart()) &&
                           FieldUseOf(step->shortcut) != FieldUse::None;
      if (step->bHasField || inParts) {
        const Step* next = StepWithFields(*step, frame, a, b, d, run.loans);
        if (!next) return step;
        if (step->bReturns && ReturnAfterMove(run, frame, step)) next = step->pNext;
        if (next <= step && PollsBack<kPolling>()) {
          run.bYieldDue = true;
          return next;
        }
        step = next;
        continue;
      }
    }

    bool done = false;
    bool holds = false;
    bool yields = false;  // although it does not go back
    bool taken = false;   // the step goes to its target
    switch (step->shortcut) {
      case Shortcut::None:
        break;
      case Shortcut::Jump:
        done = true;
        break;
      case Shortcut::Move:
        done = d.Put(a) || MoveText(a, d);
        if (done && step->bReturns) ReturnAfterMove(run, frame, step);
        break;
      case Shortcut::Clear:
        done = a.Clear();
        break;
      case Shortcut::ArithmeticPair:
        done = ArithmeticPair(*step, frame, a, b, d);
        break;
      case Shortcut::CompareThenLogic:
        done = CompareThenLogic(*step, frame, a, b, d);
        break;
        TALMIC_OPERAND_SHORTCUTS(*step)
      case Shortcut::Next:
        done = yields = Count(a, b, 1, a.Type(), holds);
        taken = holds;
        break;
      case Shortcut::NextStep: {
        const bool widens = a.Type() == VT_I4 || d.Type() == VT_I4 || a.IsVariant();
        done = yields = d.IsWhole() && Count(a, b, d.Whole(), widens ? VT_I4 : VT_I2, holds);
        taken = holds;
        break;
      }
      case Shortcut::Call:
        if (Variable* callee = Enter(run, *step, frame, maxLevels)) {
          done = yields = true;
          frame = callee;
        }
        taken = true;
        break;
      case Shortcut::CallBuiltin:
        done = CallBuiltin(*step->pArguments, frame, d, builtins);
        break;
      case Shortcut::Return:
        if (const Step* call = Leave(run, frame)) {
          done = true;
          frame = run.Top().pFrame;
          step = call;
        }
        break;
      default:
        __builtin_unreachable();
    }
    const Step* next = taken ? step->pTarget : step->pNext;
    if (!done) [[unlikely]] {
      next = BaseType(a.Type()) == VT_BSTR ? StepOnTexts(*step, frame, a, b, d)
                                           : StepAfterMiss(*step, frame, a, b, d, run.loans);
      if (!next) return step;
    }
    const bool yieldsHere = kPolling == Polling::Yields && yields;
    if (yieldsHere || (next <= step && PollsBack<kPolling>())) {
      run.bYieldDue = true;
      return next;
    }
    step = next;
  }
}

#undef TALMIC_OPERAND_SHORTCUTS

}  // namespace

const Step* RunFast(Run& run, const Step* step, size_t maxLevels, Polling polling,
                    BuiltinState& builtins) {
  const size_t levels = std::min(maxLevels, run.levels.capacity());
  for (;;) {
    switch (polling) {
      case Polling::None:
        step = Loop<Polling::None>(run, step, levels, builtins);
        break;
      case Polling::Interrupts:
        step = Loop<Polling::Interrupts>(run, step, levels, builtins);
        break;
      case Polling::Yields:
        step = Loop<Polling::Yields>(run, step, levels, builtins);
        break;
    }
    if (run.bYieldDue) return step;
    Variable* const frame = run.Top().pFrame;
    FastCell a = step->a.In(frame), b = step->b.In(frame), d = step->d.In(frame);
    a.Resolve();
    b.Resolve();
    d.Resolve();
    const Step* next = StepOnTexts(*step, frame, a, b, d);
    if (!next) return step;
    const bool polls = polling == Polling::Yields ||
                       (polling == Polling::Interrupts && Interruption::AnyRequested());
    if (next <= step && polls) {
      run.bYieldDue = true;
      return next;
    }
    step = next;
  }
}

}  // namespace talmic
