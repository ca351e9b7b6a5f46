// Diagnostics for a debugger's output window.
#pragma once

#include <windows.h>

namespace talmic {

// Formats as wsprintf does.
template <typename... Args>
void Trace(const char* format, Args... args) {
  constexpr size_t kLongestResult = 1024;
  char line[kLongestResult + 1];
  wsprintfA(line, format, args...);
  OutputDebugStringA(line);
}

inline HRESULT TraceNotImplemented(const char* operation) {
  Trace("ATL: %s not implemented.\n", operation);
  return E_NOTIMPL;
}

}  // namespace talmic
