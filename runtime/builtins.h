// The names that every script starts with.
#pragma once

#include <windows.h>

namespace talmic {

class Context;

// Enters the predefined constants, the built-ins and the Err object into a new context, and gives
// its status.
HRESULT RegisterBuiltins(Context& ctx);

}  // namespace talmic
