// From HRESULTs to run-time error numbers.
#pragma once

#include <windows.h>

namespace talmic {

// The number of a failure that the engine meets. Codes of FACILITY_NULL that have none are their
// own number; other such codes give `preset`.
long HResultToRuntimeError(HRESULT hr, long preset);

// The number that a negative value given to Err stands for; itself when there is none.
long ErrorNumberFromHResult(HRESULT hr);

// The code by which COM callers know a number. A negative number is a code already.
inline HRESULT HResultFromErrorNumber(long number) {
  return number < 0 ? number : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
}

// The thread's last Win32 error; E_FAIL when there is none.
HRESULT HResultFromLastError();

}  // namespace talmic
