// The built-ins of mathematics, and the random numbers.
#pragma once

#include <cmath>

#include "runtime/builtin.h"

namespace talmic::builtins {

// Outside their domains these give the C library's results, and no error.
inline double Atn(double x) { return std::atan(x); }
inline double Cos(double x) { return std::cos(x); }
inline double Exp(double x) { return std::exp(x); }
inline double Log(double x) { return std::log(x); }
inline double Sin(double x) { return std::sin(x); }
inline double Sqr(double x) { return std::sqrt(x); }
inline double Tan(double x) { return std::tan(x); }

double Abs(Context& ctx, const Value& x);
inline int16_t Sgn(double x) { return (x > 0) - (x < 0); }

// Abs of an Integer, a Long or a Double, which the fast loop passes as a Double.
inline double AbsOfNumber(double x) { return std::fabs(x); }

// None where the whole number is no Long.
inline std::optional<int32_t> WholePart(double x) {
  return x > INT32_MIN - 1.0 && x < INT32_MAX + 1.0 ? std::optional<int32_t>(x) : std::nullopt;
}

inline std::optional<int32_t> WholeBelow(double x) {
  const std::optional<int32_t> whole = WholePart(x);
  return whole && *whole > x ? WholePart(*whole - 1.0) : whole;
}

inline int32_t Fix(Context& ctx, double x) {
  if (const std::optional<int32_t> whole = WholePart(x)) return *whole;
  ctx.RaiseRuntimeError(RuntimeError::Overflow);
  return 0;
}

inline int32_t Int(Context& ctx, double x) {
  if (const std::optional<int32_t> whole = WholeBelow(x)) return *whole;
  ctx.RaiseRuntimeError(RuntimeError::Overflow);
  return 0;
}

OwnedVariant Round(Context& ctx, OwnedVariant& x, int16_t decimals);

// The digits of the low 32 bits of the rounded number.
std::wstring Hex(Context& ctx, double x);
std::wstring Oct(Context& ctx, double x);

int32_t Rgb(BuiltinCall& call, int16_t red, int16_t green, int16_t blue);

// Every context has its own sequence.
float Rnd(BuiltinCall& call, std::optional<float> x);
// The same for the fast loop too: the next number of the generator, or the last one for 0, or
// the first after it is seeded with a negative number.
float RandomNumber(BuiltinState& builtins, std::optional<float> x);
void Randomize(BuiltinCall& call, std::optional<double> seed);

}  // namespace talmic::builtins
