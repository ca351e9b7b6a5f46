// Text across the ANSI boundary, and comparison without regard to case.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace talmic {

// Convert with the ANSI code page, whatever the length.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// The C runtime's lower case of a character beyond ASCII.
wchar_t LowerBeyondAscii(wchar_t c);

inline wchar_t Lower(wchar_t c) {
  if (c >= 0x80) return LowerBeyondAscii(c);
  return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
}

// Below, at or above zero, as the C runtime orders the texts in lower case. In line, as the fast
// loop compares texts that mostly differ in their first character.
inline int CompareNoCase(std::wstring_view left, std::wstring_view right) {
  const size_t shared = std::min(left.size(), right.size());
  for (size_t i = 0; i < shared; ++i) {
    if (left[i] == right[i]) continue;
    if (const int order = Lower(left[i]) - Lower(right[i])) return order;
  }
  return (left.size() > shared) - (right.size() > shared);
}

inline bool EqualsNoCase(std::wstring_view left, std::wstring_view right) {
  return left.size() == right.size() && CompareNoCase(left, right) == 0;
}

}  // namespace talmic
