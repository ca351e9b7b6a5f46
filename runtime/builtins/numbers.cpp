/*
 * Most of these functions report bad input by raising an error on the context. Hex and Oct share
 * Digits. Rnd and Randomize work on one generator state kept in the context: Randomize replaces
 * its upper 16 bits, while RandomNumber steps it and scales it to a fraction.
 */
#include "runtime/builtins/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "runtime/builtins/dates.h"

namespace talmic::builtins {
namespace {

// A linear congruential generator of 24 bits.
constexpr uint32_t kRandomModulus = 1 << 24;
constexpr uint32_t kRandomMultiplier = 16'598'013;
constexpr uint32_t kRandomIncrement = 12'820'163;
constexpr uint32_t kSeededBits = 0x00FF'FF00;

std::wstring Digits(Context& ctx, double x, unsigned base) {
  const double rounded = RoundHalfAway(x);
  // Written as a negation so that a NaN, which fails the comparison, overflows too.
  if (!(std::fabs(rounded) < std::numeric_limits<int64_t>::max())) {
    ctx.RaiseRuntimeError(RuntimeError::Overflow);
    return {};
  }
  std::wstring digits;
  // Keeps the low 32 bits in two's complement, so -1 gives FFFFFFFF in base 16.
  uint32_t rest = static_cast<int64_t>(rounded);
  do {
    digits.insert(digits.begin(), L"0123456789ABCDEF"[rest % base]);
  } while (rest /= base);
  return digits;
}

}  // namespace

double Abs(Context& ctx, const Value& x) {
  if (x.type == VT_I2 || x.type == VT_I4 || x.type == VT_UI1) return std::fabs(x.lVal);
  if (x.type != VT_DISPATCH) return std::fabs(x.ToDouble(ctx));
  ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  return 0;
}

OwnedVariant Round(Context& ctx, OwnedVariant& x, int16_t decimals) {
  OwnedVariant rounded;
  ctx.Check(VarRound(&x, decimals, &rounded));
  return rounded;
}

std::wstring Hex(Context& ctx, double x) { return Digits(ctx, x, 16); }

std::wstring Oct(Context& ctx, double x) { return Digits(ctx, x, 8); }

int32_t Rgb(BuiltinCall& call, int16_t red, int16_t green, int16_t blue) {
  if (call.args.size() != 3) call.ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
  if (red < 0 || green < 0 || blue < 0) call.ctx.RaiseRuntimeError(RuntimeError::InvalidCall);
  const auto limited = [](int component) { return std::min(component, UINT8_MAX); };
  return RGB(limited(red), limited(green), limited(blue));
}

float Rnd(BuiltinCall& call, std::optional<float> x) {
  if (call.args.size() > 1) {
    call.ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
    return 0;
  }
  return RandomNumber(call.ctx.builtinState, x);
}

float RandomNumber(BuiltinState& builtins, std::optional<float> x) {
  uint32_t& state = builtins.nRandom;
  if (x && *x < 0) {
    const auto bits = std::bit_cast<uint32_t>(*x);
    // Folds the top byte into the lowest, since the modulus would drop it: -1.0f is 0xBF800000 and
    // gives 0xBF8000BF.
    state = bits + bits / kRandomModulus;
  }
  // An absent x is unequal to 0 as well, so it steps the generator. Wrapping at 32 bits does no
  // harm, because the modulus divides 2^32.
  if (x != 0.0f) state = (state * kRandomMultiplier + kRandomIncrement) % kRandomModulus;
  return static_cast<float>(static_cast<int32_t>(state)) / kRandomModulus;
}

void Randomize(BuiltinCall& call, std::optional<double> seed) {
  if (call.args.size() > 1) {
    call.ctx.RaiseError(DISP_E_BADPARAMCOUNT);
    return;
  }
  const uint32_t bits =
      seed ? std::bit_cast<uint64_t>(*seed) >> 32 : std::bit_cast<uint32_t>(Timer());
  uint32_t& state = call.ctx.builtinState.nRandom;
  // The low 8 bits survive, so one seed can start different sequences. Seed 1.0 has the upper half
  // 0x3FF00000, whose words combine to 0x3FF0.
  state = (state & ~kSeededBits) | (LOWORD(bits) ^ HIWORD(bits)) << 8;
}

}  // namespace talmic::builtins
