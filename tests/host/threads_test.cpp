// Threads and contexts: one thread at a time inside a context, and contexts apart from each other.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/handles.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Uses real threads to check that a context refuses a second thread with E_SCRIPT_BUSY, stays
// usable afterwards, and does not hold up other contexts. Events make the threads overlap at known
// points, and waits for them end after a fixed time, so a fault shows as a failed check rather
// than a hang. Threads are joined before the final state is read.
constexpr DWORD kPatience = 10000;  // milliseconds

// Manual reset, so one signal releases all waiters and also a thread that starts to wait later.
UniqueHandle NewEvent() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

bool Await(const UniqueHandle& event) {
  return WaitForSingleObject(event.get(), kPatience) == WAIT_OBJECT_0;
}

TEST(Threads, AnotherThreadIsTurnedAwayWhileOneIsInside) {
  const UniqueHandle inside = NewEvent(), tried = NewEvent();
  TestObject host;
  Script script;
  host.Define(L"Wait", [&](const TestObject::Call&) {
    SetEvent(inside.get());
    EXPECT_TRUE(Await(tried));
    // The thread inside may still call in from its callbacks.
    LONG n = 0;
    EXPECT_EQ(talGetGlobalLongVarA(script, "n", &n), S_OK);
    EXPECT_EQ(n, 1);
    return S_OK;
  });
  talSetGlobalObjectVarW(script, L"Host", &host);
  ASSERT_EQ(script.Compile("Dim n As Long\nn = 1\nHost.Wait\nn = n + 1\n"
                           "Function F\nF = 3\nEnd Function"),
            S_OK);

  std::jthread runner([&] { EXPECT_EQ(talExecute(script), S_OK); });
  ASSERT_TRUE(Await(inside));
  LONG n = 7;
  OwnedVariant result;
  // The runner is held in Host.Wait until `tried` is set, so these calls surely meet an occupied
  // context. Even freeing it is refused.
  EXPECT_EQ(talExecute(script), E_SCRIPT_BUSY);
  EXPECT_EQ(talCallFunctionA(script, "F", nullptr, &result), E_SCRIPT_BUSY);
  EXPECT_EQ(talSetGlobalLongVarA(script, "n", 5), E_SCRIPT_BUSY);
  EXPECT_EQ(talGetGlobalLongVarA(script, "n", &n), E_SCRIPT_BUSY);
  EXPECT_EQ(talSetErrorCodeA(script, E_FAIL, 0, "no"), E_SCRIPT_BUSY);
  EXPECT_EQ(talSetUserParam(script, 1), E_SCRIPT_BUSY);
  // The function returns the parameter itself, so the refusal comes back as its value.
  EXPECT_EQ(talGetUserParam(script), static_cast<DWORD_PTR>(E_SCRIPT_BUSY));
  EXPECT_EQ(talFreeContext(script), E_SCRIPT_BUSY);
  // A refused call must leave its output arguments as they were.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(result.vt, VT_EMPTY);
  SetEvent(tried.get());
  runner.join();

  EXPECT_EQ(talGetGlobalLongVarA(script, "n", &n), S_OK);
  // The script went from 1 to 2; had the refused 5 been stored, it would have ended at 6.
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(script.errors.empty());
}

// Whoever comes second is turned away, and nothing is damaged, however the calls interleave. The
// threads go on until both have been turned away a number of times.
TEST(Threads, TwoThreadsCallingOneContextLeaveItSound) {
  constexpr int kRefusals = 20;
  Script script;
  ASSERT_EQ(script.Compile("Dim n As Long\nFor i = 1 To 20\nn = n + 1\nNext\n"
                           "Function Twice(x)\nTwice = 2 * x\nEnd Function"),
            S_OK);
  const UniqueHandle start = NewEvent();
  const DWORD deadline = GetTickCount() + kPatience;
  std::atomic<int> refusals[2] = {0, 0};
  // Both threads go on until both have their refusals, because a thread left alone would not be
  // turned away any more.
  const auto keepsGoing = [&] {
    return (refusals[0] < kRefusals || refusals[1] < kRefusals) && GetTickCount() < deadline;
  };
  const auto expectServed = [&](int self, HRESULT hr) {
    if (hr == E_SCRIPT_BUSY) {
      ++refusals[self];
    } else {
      EXPECT_EQ(hr, S_OK);
    }
  };
  {
    // The inner block joins both threads at its end, before the counters are checked.
    const std::jthread first([&] {
      Await(start);
      while (keepsGoing()) expectServed(0, talExecute(script));
    });
    const std::jthread second([&] {
      Await(start);
      for (LONG round = 0; keepsGoing(); ++round) {
        expectServed(1, talExecute(script));
        // A new argument each round shows whether a call got its own result: round 7 must give 14.
        VARIANT argument{.vt = VT_I4, .lVal = round};
        DISPPARAMS arguments{.rgvarg = &argument, .cArgs = 1};
        OwnedVariant twice;
        const HRESULT hr = talCallFunctionA(script, "Twice", &arguments, &twice);
        expectServed(1, hr);
        if (SUCCEEDED(hr)) {
          EXPECT_EQ(twice.lVal, 2 * round);
        }
        expectServed(1, talSetGlobalLongVarA(script, "n", round));
        // The value is not checked, since the other thread may have run the script in between.
        LONG n = 0;
        expectServed(1, talGetGlobalLongVarA(script, "n", &n));
      }
    });
    SetEvent(start.get());
  }
  EXPECT_GE(refusals[0], kRefusals);
  EXPECT_GE(refusals[1], kRefusals);

  LONG n = -1;
  EXPECT_EQ(talSetGlobalLongVarA(script, "n", 0), S_OK);
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(talGetGlobalLongVarA(script, "n", &n), S_OK);
  EXPECT_EQ(n, 20);
  EXPECT_TRUE(script.errors.empty());
}

// Each script waits inside until the other one is inside as well.
TEST(Threads, ContextsOnTwoThreadsRunSideBySide) {
  const UniqueHandle arrived[2] = {NewEvent(), NewEvent()};
  const auto meet = [&](int self) {
    TestObject host;
    Script script;
    host.Define(L"Meet", [&](const TestObject::Call&) {
      // Each side signals before it waits; the other order would keep both waiting until time ran
      // out. If one context blocked the other, the second arrival would not come and Run would
      // fail.
      SetEvent(arrived[self].get());
      return Await(arrived[1 - self]) ? S_OK : E_FAIL;
    });
    talSetGlobalObjectVarW(script, L"Host", &host);
    EXPECT_EQ(script.Run("Host.Meet\nPrint 1"), S_OK);
    EXPECT_EQ(script.Output(), "1");
  };
  const std::jthread first(meet, 0), second(meet, 1);
}

}  // namespace
}  // namespace talmic::test
