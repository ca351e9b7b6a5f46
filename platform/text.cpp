#include "platform/text.h"

#include <windows.h>

#include <cwctype>

namespace talmic {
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

wchar_t LowerBeyondAscii(wchar_t c) { return std::towlower(c); }

}  // namespace talmic
