#include "runtime/builtins/long_formats.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace talmic::builtins {
namespace {

constexpr size_t kSafeLength = 255;
constexpr size_t kLongText = 100;  // a shorter one is refused with a pattern that makes it long
constexpr LCID kNumberTextLocale =
    MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

Bstr PlatformFormat(Context& ctx, VARIANT& value, const std::wstring& pattern) {
  Bstr text;
  ctx.Check(text.Kept(VarFormat(&value, Bstr(pattern).Get(), 0, 0, 0, text.Put())));
  return text;
}

// The same for a piece of a longer text, saying whether it was made.
bool FormatPiece(Context& ctx, VARIANT& value, const std::wstring& pattern, std::wstring& text) {
  Bstr made;
  if (!ctx.Check(made.Kept(VarFormat(&value, Bstr(pattern).Get(), 0, 0, 0, made.Put())))) {
    return false;
  }
  text = made.View();
  return true;
}

Bstr TooLong(Context& ctx, const wchar_t* what) {
  ctx.RaiseRuntimeError(RuntimeError::Overflow, what);
  return {};
}

// A double as OLE writes it for its formatter: a sign, at most 15 digits and their place.
struct NumberText {
  std::wstring sign;
  std::wstring digits;
  int nIntegerDigits = 0;  // before the point, once the power of ten is applied

  // The number with the same digits and this many of them before the point.
  double WithIntegerDigits(int count) const {
    const std::wstring text =
        sign + digits.substr(0, 1) + L"." + digits.substr(1) + L"E+" + std::to_wstring(count - 1);
    double number = 0;
    VarR8FromStr(Bstr(text).Get(), kNumberTextLocale, 0, &number);
    return number;
  }
};

std::optional<NumberText> ReadNumberText(double number) {
  Bstr written;
  if (FAILED(written.Kept(VarBstrFromR8(number, kNumberTextLocale, 0, written.Put())))) {
    return std::nullopt;
  }
  const std::wstring_view text = written.View();
  NumberText read;
  size_t at = 0;
  if (text.starts_with(L'-')) read.sign = L"-", ++at;
  for (bool afterPoint = false; at < text.size() && text[at] != L'E'; ++at) {
    afterPoint |= text[at] == L'.';
    if (text[at] == L'.') continue;
    if (!std::iswdigit(text[at])) return std::nullopt;  // infinity and NaN
    read.digits += text[at];
    read.nIntegerDigits += !afterPoint;
  }
  if (at < text.size()) read.nIntegerDigits += _wtoi(&text[at + 1]);
  if (read.digits.empty() || read.digits[0] == L'0') return std::nullopt;
  return read;
}

// The most characters that OLE makes of one character of a pattern: a whole date, a long date,
// a month's or a day's name, the locale's separators, a percent's two digits, a power of ten.
size_t LongestPart(wchar_t c) {
  switch (std::towlower(c)) {
    case L'c':
      return 32;
    case L'd':
      return 8;
    case L'm':
    case L'a':
    case L't':
    case L'e':
      return 4;
    case L'%':
    case L',':
    case L'.':
    case L'/':
    case L':':
      return 3;
    case L'w':
    case L'y':
    case L'q':
    case L'h':
    case L'n':
    case L's':
      return 2;
    default:
      return 1;
  }
}

size_t LongestPatternText(std::wstring_view pattern) {
  size_t most = 0;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == L'"') {
      const size_t end = std::min(pattern.find(L'"', at + 1), pattern.size());
      most += end - at - 1;
      at = end;
    } else if (pattern[at] == L'\\') {
      most += ++at < pattern.size();
    } else {
      most += LongestPart(pattern[at]);
    }
  }
  return most;
}

// What a value adds to its pattern: as a number, its digits with a separator for each three, or
// else the longest text of a number or a date.
constexpr size_t kLongestPlainText = 22;  // as "-1.23456789012345E-300"

size_t LongestNumberText(int nIntegerDigits, std::wstring_view pattern) {
  const size_t digits = std::max(nIntegerDigits, 0);
  return LongestPatternText(pattern) + kLongestPlainText + digits + 3 * (digits / 3);
}

// Where `longer` is `shorter` with one block put in, the place of that block.
std::optional<size_t> InsertionIn(std::wstring_view shorter, std::wstring_view longer) {
  if (longer.size() <= shorter.size()) return std::nullopt;
  const size_t growth = longer.size() - shorter.size();
  const size_t at = std::ranges::mismatch(shorter, longer).in1 - shorter.begin();
  if (shorter.substr(at) != longer.substr(at + growth)) return std::nullopt;
  return at;
}

constexpr int kShortest = 18;  // more than the 15 digits, so that no rounding changes them

// Past the pattern's last placeholders, a larger number of the same digits shows three more zeros,
// with their separator, in one place. So its text is that of one with fewer zeros, with that group
// put in as often as needed. A third text checks that the pattern behaves so; until it does, the
// zeros have not yet filled the placeholders, and the shorter numbers grow.
Bstr FormatLongNumber(Context& ctx, const Value& value, const NumberText& number,
                      const std::wstring& pattern) {
  std::wstring texts[3];
  const auto formatWith = [&](int nIntegerDigits, std::wstring& text) {
    OwnedVariant smaller;
    smaller.vt = VT_R8;
    smaller.dblVal = number.WithIntegerDigits(nIntegerDigits);
    return FormatPiece(ctx, smaller, pattern, text);
  };
  for (int start = kShortest + (number.nIntegerDigits - kShortest) % 3;
       start + 6 <= number.nIntegerDigits && LongestNumberText(start + 6, pattern) <= kSafeLength;
       start += 3) {
    for (int i = 0; i < 3; ++i) {
      if (!formatWith(start + 3 * i, texts[i])) return {};
    }
    if (texts[1].size() == texts[0].size() && texts[2].size() == texts[0].size()) {
      // Only the power of ten grows, by a digit or two at the most.
      if (texts[0].size() + 8 > kSafeLength) break;
      OwnedVariant whole;
      value.CopyToVariant(ctx, whole);
      return PlatformFormat(ctx, whole, pattern);
    }
    const std::optional<size_t> at = InsertionIn(texts[0], texts[1]);
    if (!at) continue;
    const std::wstring block = texts[1].substr(*at, texts[1].size() - texts[0].size());
    const auto repeated = [&](int times) {
      std::wstring text = texts[0].substr(0, *at);
      for (int i = 0; i < times; ++i) text += block;
      return text + texts[0].substr(*at);
    };
    if (repeated(2) == texts[2]) return Bstr(repeated((number.nIntegerDigits - start) / 3));
  }
  return TooLong(ctx, L"Format: the number's text is too long for OLE");
}

// The placeholders and case marks of a pattern for texts, outside quotes and escapes.
bool IsTextPattern(std::wstring_view pattern, bool& onlyPlaceholders) {
  bool any = false;
  onlyPlaceholders = true;
  for (size_t at = 0; at < pattern.size(); ++at) {
    const wchar_t c = pattern[at];
    if (c == L'"') {
      at = std::min(pattern.find(L'"', at + 1), pattern.size());
    } else if (c == L'\\') {
      ++at;
    }
    const bool placeholder = std::wstring_view(L"@&<>!").find(c) != std::wstring_view::npos;
    any |= placeholder;
    onlyPlaceholders &= placeholder;
  }
  return any;
}

// A text at least as long as the pattern's placeholders stands whole in them, in the case that
// the pattern asks for; OLE changes the case of each piece.
Bstr FormatLongText(Context& ctx, std::wstring_view text, const std::wstring& pattern) {
  bool onlyPlaceholders = false;
  IsTextPattern(pattern, onlyPlaceholders);
  const auto placeholders =
      std::ranges::count_if(pattern, [](wchar_t c) { return c == L'@' || c == L'&'; });
  const bool lower = pattern.find(L'<') != std::wstring::npos;
  const bool upper = pattern.find(L'>') != std::wstring::npos;
  if (!onlyPlaceholders || (lower && upper) || size_t(placeholders) > text.size())
    return TooLong(ctx, L"Format: the text is too long for its pattern");
  if (!lower && !upper) return Bstr(text);
  constexpr size_t kPiece = 100;
  std::wstring made;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    OwnedVariant piece;
    piece.vt = VT_BSTR;
    piece.bstrVal = Bstr(text.substr(at, kPiece)).Detach();
    std::wstring changed;
    if (!FormatPiece(ctx, piece, lower ? L"<" : L">", changed)) return {};
    made += changed;
  }
  return Bstr(made);
}

// A text that is a number past a Double's range, which OLE's formatter writes in all its digits.
bool IsNumberPastDouble(const Value& value) {
  double number = 0;
  return value.type == VT_BSTR &&
         VarR8FromStr(Bstr(value.View()).Get(), LOCALE_USER_DEFAULT, 0, &number) == DISP_E_OVERFLOW;
}

// The number that OLE's formatter sees in a value.
std::optional<NumberText> NumberIn(Context& ctx, const Value& value) {
  double number = 0;
  if (IsNumber(value.type) || value.type == VT_CY) {
    number = value.ToDouble(ctx);
  } else if (value.type != VT_BSTR ||
             FAILED(VarR8FromStr(Bstr(value.View()).Get(), LOCALE_USER_DEFAULT, 0, &number))) {
    return std::nullopt;
  }
  return ReadNumberText(number);
}

}  // namespace

// A number below 10^15 has at most 15 digits before the point, which takes no text to count.
constexpr double kBelowAllLongTexts = 1e15;
constexpr int kMostShortDigits = 15;

std::optional<Bstr> FormatPastPlatformBuffer(Context& ctx, const Value& value,
                                             const std::wstring& pattern) {
  if ((IsNumber(value.type) || value.type == VT_CY) &&
      std::fabs(value.ToDouble(ctx)) < kBelowAllLongTexts &&
      LongestNumberText(kMostShortDigits, pattern) <= kSafeLength) {
    return std::nullopt;
  }
  const std::optional<NumberText> number = NumberIn(ctx, value);
  bool onlyPlaceholders = false;
  const bool placesText = value.type == VT_BSTR && IsTextPattern(pattern, onlyPlaceholders);
  // OLE gives back a text that is no number whole, unless the pattern places it.
  const size_t text = value.type == VT_BSTR && (number || placesText) ? value.View().size() : 0;
  const size_t longest = text + (number ? LongestNumberText(number->nIntegerDigits, pattern)
                                        : LongestPatternText(pattern) + kLongestPlainText);
  if (longest <= kSafeLength && (placesText || !IsNumberPastDouble(value))) return std::nullopt;
  if (placesText && text > kLongText) return FormatLongText(ctx, value.View(), pattern);
  // Only a Double has more digits than OLE holds; a text that is a number becomes one.
  const bool isDouble = value.type == VT_R8 || value.type == VT_BSTR;
  if (isDouble && number && number->nIntegerDigits > kShortest + 8)
    return FormatLongNumber(ctx, value, *number, pattern);
  return TooLong(ctx, L"Format: the text is too long for OLE's formatter");
}

// OLE's number formatter overruns a buffer with a text of some 240 digits before the point; from
// 190 on it refuses one as a type mismatch, and so is a longer one refused before it gets there.
// The currency and percent formatters refuse far shorter numbers.
constexpr int kMostLocaleDigits = 189;

bool HasTooManyDigits(const VARIANT& number) {
  const VARIANT* inner = &number;
  while (inner->vt == (VT_BYREF | VT_VARIANT) && inner->pvarVal) inner = inner->pvarVal;
  const BSTR text = inner->vt == VT_BSTR                ? inner->bstrVal
                    : inner->vt == (VT_BYREF | VT_BSTR) ? *inner->pbstrVal
                                                        : nullptr;
  if (!text) return false;
  BYTE digits[32];
  NUMPARSE parse{.cDig = std::size(digits), .dwInFlags = NUMPRS_STD};
  if (FAILED(VarParseNumFromStr(text, LOCALE_USER_DEFAULT, 0, &parse, digits))) return false;
  return parse.cDig + parse.nPwr10 > kMostLocaleDigits;
}

}  // namespace talmic::builtins
