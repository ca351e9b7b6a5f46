/*
 * Runs a function on a new thread whose stack is cut down to about 256 KB, even where the system
 * reserves more than was asked for.
 */
#include "tests/support/small_stack.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>

#include "platform/handles.h"

namespace talmic::test {
namespace {

constexpr ptrdiff_t kStackSize = 256 * 1024;

// Wine gives no thread less than a megabyte, so the surplus is used up first.
DWORD WINAPI RunBody(void* body) {
  MEMORY_BASIC_INFORMATION stack{};
  VirtualQuery(&stack, &stack, sizeof stack);
  // The stack grows down towards AllocationBase, so this is what remains below the local. With
  // 1000 KB left, 744 KB are allocated away and 256 KB stay for `body`; with less than 256 KB,
  // nothing is.
  const ptrdiff_t left = reinterpret_cast<char*>(&stack) - static_cast<char*>(stack.AllocationBase);
  [[maybe_unused]] void* volatile surplus = alloca(std::max(left - kStackSize, 0));
  reinterpret_cast<void (*)()>(body)();
  return 0;
}

}  // namespace

void OnSmallStack(void (*body)()) {
  const UniqueHandle thread(CreateThread(nullptr, kStackSize, RunBody,
                                         reinterpret_cast<void*>(body),
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
}

}  // namespace talmic::test
