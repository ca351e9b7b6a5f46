// The built-ins that take texts apart and build them.
#pragma once

#include <algorithm>

#include "runtime/builtin.h"

namespace talmic::builtins {

inline int16_t Asc(std::wstring_view text) { return text.empty() ? 0 : text.front(); }
inline wchar_t Chr(int16_t code) { return code; }

inline std::wstring_view Left(std::wstring_view text, Count length) {
  return text.substr(0, length);
}

inline std::wstring_view Right(std::wstring_view text, Count length) {
  return text.substr(text.size() - std::min(length, text.size()));
}

// Mid without its one error: there is no part from 0 on.
inline std::optional<std::wstring_view> PartOf(std::wstring_view text, Count start,
                                               std::optional<Count> length) {
  if (start == 0) return std::nullopt;
  return text.substr(std::min(start - 1, text.size()), length.value_or(text.npos));
}

inline std::wstring_view Mid(Context& ctx, std::wstring_view text, Count start,
                             std::optional<Count> length) {
  const std::optional<std::wstring_view> part = PartOf(text, start, length);
  if (!part) ctx.RaiseInvalidCall(1);
  return part.value_or(std::wstring_view{});
}

// Only the space character is a blank.
std::wstring_view LTrim(std::wstring_view text);
std::wstring_view RTrim(std::wstring_view text);
std::wstring_view Trim(std::wstring_view text);

std::wstring LCase(std::wstring_view text);
std::wstring UCase(std::wstring_view text);
std::wstring StrReverse(std::wstring_view text);

std::wstring Space(Count count);
std::wstring Repeat(Count count, std::wstring_view text);

// A number's text, with a blank where it has no minus sign.
std::wstring Str(std::wstring_view number);

int16_t StrComp(std::wstring_view left, std::wstring_view right, int16_t exact);

// Takes ([start,] text, part).
int32_t InStr(BuiltinCall& call);
bool FindDirectly(Arguments args, Variable& result, BuiltinState&);  // the shortcut of InStr

}  // namespace talmic::builtins
