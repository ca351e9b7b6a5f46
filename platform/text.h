// Text across the ANSI boundary, and comparison without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace talmic {

// Convert with the ANSI code page, whatever the length.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// Below, at or above zero, as the C runtime orders the texts in lower case.
int CompareNoCase(std::wstring_view left, std::wstring_view right);

inline bool EqualsNoCase(std::wstring_view left, std::wstring_view right) {
  return left.size() == right.size() && CompareNoCase(left, right) == 0;
}

}  // namespace talmic
