// Numbers to and from text, the same in every locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talmic {

// True for blanks, a sign, digits and a point, and for &H and &O numbers. Exponents are not
// numeric.
bool IsNumericString(std::wstring_view text);

// The value of a text that begins with "&H" or "&O"; none when it needs more than 32 bits. From
// &H8000 to &HFFFF it is a negative Integer unless "&" follows.
std::optional<int32_t> ParseRadixLiteral(std::wstring_view text);

// The value of a text that holds a decimal number of at most 15 digits, a point among them allowed,
// with blanks around it and a sign before it: a number that every way of reading reads alike. None
// for any other.
std::optional<double> ParsePlainNumber(std::wstring_view text);

// The decimal number, exponent allowed, with which the text begins; 0 when there is none.
double ParseDecimal(std::wstring_view text);

// Whichever of the two the text begins with, after any blanks.
std::optional<double> ParseNumber(std::wstring_view text);

std::wstring FormatWhole(int32_t n);

// As "%.*g" does in the C locale, with two digits of exponent at least, but without depending on
// any C runtime: "1e+20", "inf", "-inf". Not a number is "nan", whatever its sign bit.
std::wstring FormatReal(double x, int digits);

}  // namespace talmic
