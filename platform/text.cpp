#include "platform/text.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace talmic {
namespace {

wchar_t Lower(wchar_t c) {
  if (c >= 0x80) return std::towlower(c);
  return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
  // No code page makes more than one character of a byte.
  std::wstring wide(text.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), wide.data(), wide.size()));
  return wide;
}

std::string WideToAnsi(std::wstring_view text) {
  const auto convert = [&](char* out, int room) {
    return WideCharToMultiByte(CP_ACP, 0, text.data(), text.size(), out, room, nullptr, nullptr);
  };
  std::string ansi(convert(nullptr, 0), '\0');
  convert(ansi.data(), ansi.size());
  return ansi;
}

int CompareNoCase(std::wstring_view left, std::wstring_view right) {
  const size_t shared = std::min(left.size(), right.size());
  for (size_t i = 0; i < shared; ++i) {
    if (left[i] == right[i]) continue;
    if (const int order = Lower(left[i]) - Lower(right[i])) return order;
  }
  return (left.size() > shared) - (right.size() > shared);
}

}  // namespace talmic
