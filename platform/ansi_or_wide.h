// One call for both forms of a function that takes text.
#pragma once

#include <string>

#include "platform/text.h"

namespace talmic {
namespace detail {

// An argument as the ANSI form wants it. It lives until the call has returned.
template <typename T>
struct AnsiArgument {
  T Get() const { return value; }
  T value;
};

template <>
struct AnsiArgument<const wchar_t*> {
  explicit AnsiArgument(const wchar_t* text) : value(WideToAnsi(text)) {}
  const char* Get() const { return value.c_str(); }
  std::string value;
};

}  // namespace detail

// Calls `wideForm`, or in ANSI mode `ansiForm` with every `const wchar_t*` argument converted.
template <typename AnsiForm, typename WideForm, typename... Args>
auto CallAW(bool ansi, AnsiForm ansiForm, WideForm wideForm, Args... args) {
  return ansi ? ansiForm(detail::AnsiArgument<Args>{args}.Get()...) : wideForm(args...);
}

}  // namespace talmic
