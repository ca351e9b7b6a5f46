// Calls a function whose signature is known only at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace talmic {

// The two places where a function may leave its result; the caller knows which one counts.
struct NativeResult {
  uint32_t word;
  double real;  // 0 when the function returned no floating-point value
};

// Calls `function` with `arguments` on the machine stack, the first one lowest; they must fill less
// than a page. The stack pointer and the x87 stack are restored whatever the function's calling
// convention and result type really are. There is no result when it ends in a fault.
std::optional<NativeResult> CallNative(void* function, std::span<const uint32_t> arguments);

}  // namespace talmic
