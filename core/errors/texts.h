// The texts of run-time and compile errors.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/errors/codes.h"

namespace talmic {

// The text of a run-time error that the engine raises.
const wchar_t* GetRuntimeErrorText(long number);

// The description that Err.Raise supplies when the script gives none.
const wchar_t* ErrorTextW(long number);

// The text of a failure that has no run-time error number: our own, or else the system's.
std::wstring GetCompileErrorText(HRESULT hr, std::wstring_view detail);

struct LimitError {
  HRESULT hr;
  const wchar_t* text;
};

// The code that a limit is raised with, and the text that says which it is.
LimitError DescribeLimit(Limit limit);

}  // namespace talmic
