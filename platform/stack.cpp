#include "platform/stack.h"

#include <windows.h>

#include <cstdint>

namespace talmic {
namespace {

// Enough for the guard pages and for a message box or a COM call on top of the deepest frame.
constexpr uintptr_t kReserve = 96 * 1024;

}  // namespace

bool HasStackRoom() {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));

  // The part already committed is known without asking the kernel.
  uintptr_t committedEnd;
  asm("movl %%fs:%c1, %0" : "=r"(committedEnd) : "i"(offsetof(NT_TIB, StackLimit)));
  if (here - committedEnd > kReserve) return true;

  MEMORY_BASIC_INFORMATION stack{};
  if (!VirtualQuery(&stack, &stack, sizeof stack)) return false;
  return here - reinterpret_cast<uintptr_t>(stack.AllocationBase) > kReserve;
}

}  // namespace talmic
