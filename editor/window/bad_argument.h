// How the edit window refuses a message's parameter.
#pragma once

#include <windows.h>

#include "platform/trace.h"

namespace talmic {

// Tells the host's developer through the debugger. `complaint` formats the value as a number.
inline HRESULT RefuseArgument(const char* complaint, auto value) {
  Trace(complaint, value);
  return E_INVALIDARG;
}

}  // namespace talmic
