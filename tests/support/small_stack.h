// Running a test with as little stack as a frugal host would give.
#pragma once

namespace talmic::test {

// Runs `body` on a thread that has 256 KB of stack, and waits for it.
void OnSmallStack(void (*body)());

}  // namespace talmic::test
