/*
 * Turns text into numbers and numbers into text by fixed rules. ParsePlainNumber is the quick
 * reader that gives up on anything unusual; IsNumericString judges a whole text without computing
 * its value; ParseNumber reads the number a text begins with, through ParseRadixLiteral after an
 * ampersand and ParseDecimal otherwise. The skipping helpers only narrow a view, so the parsers
 * chain them to move through a text.
 */
#include "core/values/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace talmic {
namespace {

constexpr std::wstring_view kBlanks = L" \t";
constexpr std::wstring_view kDigits = L"0123456789";

std::wstring_view Skip(std::wstring_view text, std::wstring_view characters) {
  // When every character is skipped the search gives npos, which substr would throw on; the
  // minimum turns that into an empty rest.
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::wstring_view SkipOne(std::wstring_view text, std::wstring_view characters) {
  return text.substr(!text.empty() && characters.find(text[0]) != characters.npos);
}

// The base that the letter after the ampersand names; 0 for none.
int RadixOf(std::wstring_view text) {
  if (text.size() < 2 || text[0] != L'&') return 0;
  if (text[1] == L'H' || text[1] == L'h') return 16;
  return text[1] == L'O' || text[1] == L'o' ? 8 : 0;
}

// 16 for what is no digit in any base.
int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return c >= L'a' && c <= L'f' ? c - L'a' + 10 : 16;
}

template <typename... Format>
std::wstring ToChars(auto number, Format... format) {
  // Room enough for a Double with 14 digits, such as "-1.2345678901234e-300", which takes 21
  // characters.
  char buffer[32];
  return {buffer, std::to_chars(buffer, std::end(buffer), number, format...).ptr};
}

}  // namespace

bool IsNumericString(std::wstring_view text) {
  text = Skip(text, kBlanks);
  if (const int radix = RadixOf(text)) {
    // Nothing may follow the digits: "&H1F" is numeric, but "&H1F&" is not, as DigitValue gives 16
    // for the ampersand.
    return std::ranges::all_of(text.substr(2), [=](wchar_t c) { return DigitValue(c) < radix; });
  }
  text = Skip(SkipOne(text, L"+-"), kDigits);
  text = Skip(SkipOne(text, L"."), kDigits);
  return Skip(text, kBlanks).empty();
}

std::optional<int32_t> ParseRadixLiteral(std::wstring_view text) {
  const int radix = RadixOf(text);
  if (radix == 0) return 0;

  uint64_t value = 0;
  for (text.remove_prefix(2); !text.empty() && DigitValue(text[0]) < radix; text.remove_prefix(1)) {
    value = value * radix + DigitValue(text[0]);
    // Checked after each digit, so the value stays far below what 64 bits hold, however long the
    // text is.
    if (value > UINT32_MAX) return std::nullopt;
  }
  // &HFFFF is -1 as an Integer, while &HFFFF& and &H10000 are 65535 and 65536. Above &H7FFFFFFF
  // the cast below wraps to a negative Long.
  if (value <= UINT16_MAX && !text.starts_with(L'&')) return static_cast<int16_t>(value);
  return static_cast<int32_t>(value);
}

std::optional<double> ParsePlainNumber(std::wstring_view text) {
  // The digits make a whole number below 2^53, and a power of ten up to 10^22 is exact too, so that
  // one division rounds the quotient correctly, as reading the text digit by digit would.
  constexpr int kMaxDigits = 15;
  constexpr double kTens[kMaxDigits + 1] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const wchar_t* c = text.data();
  const wchar_t* const end = c + text.size();
  while (c != end && (*c == L' ' || *c == L'\t')) ++c;
  const bool negative = c != end && *c == L'-';
  c += c != end && (*c == L'-' || *c == L'+');

  double digits = 0;
  int count = 0;
  int decimals = -1;  // before the point
  for (; c != end; ++c) {
    if (*c >= L'0' && *c <= L'9') {
      digits = digits * 10 + (*c - L'0');
      ++count;
      // Counts only once a point has set it to 0: "12.34" ends with digits 1234 and decimals 2,
      // and 1234 / 100 is the value.
      decimals += decimals >= 0;
    } else if (*c == L'.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  // Leading zeros count as well, so longer texts are declined whatever their value, and decimals
  // can't pass the end of kTens.
  if (count == 0 || count > kMaxDigits) return std::nullopt;
  while (c != end && (*c == L' ' || *c == L'\t')) ++c;
  if (c != end) return std::nullopt;
  const double value = decimals > 0 ? digits / kTens[decimals] : digits;
  return negative ? 0 - value : value;  // zero has no sign
}

double ParseDecimal(std::wstring_view text) {
  text = Skip(text, kBlanks);
  const double sign = text.starts_with(L'-') ? -1 : 1;
  text = SkipOne(text, L"+-");
  // from_chars takes a minus sign itself, so without this test "+-5" would be read as -5.
  if (SkipOne(text, L"+-").size() != text.size()) return 0;

  // Copying just these characters makes the narrowing to char lossless and keeps from_chars from
  // accepting words such as "inf" and "nan".
  const std::string number(text.begin(), Skip(text, L"0123456789.eE+-").begin());
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports too large and too small alike and leaves the value untouched. A negative
  // exponent, or only zeros before the point, means too small and gives 0; "1e999" gives infinity.
  if (error == std::errc::result_out_of_range) {
    const std::string_view parsed(number.data(), end);
    const size_t exponent = parsed.find_first_of("eE");
    const bool tiny = exponent != parsed.npos ? parsed[exponent + 1] == '-'
                                              : parsed.find_first_not_of('0') == parsed.find('.');
    value = tiny ? 0 : HUGE_VAL;
  }
  return value == 0 ? 0 : sign * value;
}

std::optional<double> ParseNumber(std::wstring_view text) {
  text = Skip(text, kBlanks);
  if (text.starts_with(L'&')) return ParseRadixLiteral(text);
  return ParseDecimal(text);
}

std::wstring FormatWhole(int32_t n) { return ToChars(n); }

std::wstring FormatReal(double x, int digits) {
  // Its sign depends on the arithmetic that made it, and means nothing.
  if (std::isnan(x)) return L"nan";
  return ToChars(x, std::chars_format::general, digits);
}

}  // namespace talmic
