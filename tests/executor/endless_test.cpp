// Scripts that would never end: they run out of stack space, or the host stops them.

#include <gtest/gtest.h>

#include "tests/support/script.h"
#include "tests/support/small_stack.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

constexpr int kOutOfStackSpace = 28;

TEST(EndlessRecursion, IsAnErrorOnASmallStack) {
  // Little stack means that each script reaches the limit after few levels.
  OnSmallStack([] {
    // Three scripts nest calls: a Sub, a GoSub and a function inside an expression. The last nests
    // data instead, as each pass wraps v in one more array.
    for (const char* text : {"Sub Main\nMain\nEnd Sub", "Again:\nGoSub Again",
                             "Print F(0)\nFunction F(n)\nF = F(n + 1) + 1\nEnd Function",
                             "Dim v\nDo\nv = Array(v)\nLoop"}) {
      EXPECT_EQ(ErrorOf(text).number, kOutOfStackSpace) << text;
    }
  });
}

HRESULT CallMain(TalContext context) { return talCallFunctionA(context, "Main", nullptr, nullptr); }

TEST(EndlessRecursion, ThroughTheHostIsOneToo) {
  OnSmallStack([] {
    for (const char* call : {"Elsewhere 1", "Host.Again"}) {
      // The host object is declared before the script, so it is destroyed after it and outlives
      // the script's use of it.
      TestObject host;
      Script script;
      host.Define(L"Again", [&](const TestObject::Call&) { return CallMain(script); });
      talSetGlobalObjectVarW(script, L"Host", &host);
      talRegisterUndefFuncCallbackA(script, [](TalContext context, const char*, DISPPARAMS*,
                                               VARIANT*) CALLBACK { return CallMain(context); });

      EXPECT_TRUE(FAILED(script.Run(std::string("Sub Main\nPrint 1\n") + call + "\nEnd Sub")));
      // More than ten prints show that Main really went round through the host many times before
      // it failed, and was not refused at the first call.
      ASSERT_GT(script.printed.size(), 10u) << call;
      EXPECT_EQ(script.errors.at(0).number, kOutOfStackSpace) << call;
    }
  });
}

// The answer is a template argument because a yield callback is a plain function pointer and
// cannot carry a value of its own.
template <HRESULT Answer>
HRESULT CALLBACK StopAtFifthPoll(TalContext context) {
  std::vector<std::string>& polls = Script::Of(context).printed;
  // These scripts print nothing, so the list of printed lines can serve as the count of polls.
  // Only the fifth poll gives the answer; a sixth would let the script go on.
  polls.emplace_back();
  return polls.size() == 5 ? Answer : S_OK;
}

TEST(EndlessLoop, EndsWithTheYieldAnswerWhateverOnErrorSays) {
  const char* const kLoops[] = {
      "Here:\nGoTo Here",
      "For i = 1 To 2\ni = 0\nNext",
      "On Error GoTo Here\nHere:\nx = 1 / x",
      "On Error GoTo Failed\nx = 1 / x\nFailed:\nGoTo Failed",
      "On Error GoTo Failed\nHere:\nx = 1 / x\nFailed:\nResume Here",
  };
  for (const char* loop : kLoops) {
    // As HRESULTs, 5 is a success and E_ABORT a failure. Either must end the run and come back
    // from Run unchanged.
    for (const auto& [answer, callback] : {std::pair<HRESULT, YieldCallback>{5, StopAtFifthPoll<5>},
                                           {E_ABORT, StopAtFifthPoll<E_ABORT>}}) {
      Script script;
      talRegisterYieldCallback(script, callback);
      // The caller ignores errors and calls Spin again forever. If the stop were an error that On
      // Error could catch, the loop would go on and the test would hang.
      const std::string caller = "On Error Resume Next\nDo\nSpin\nLoop\n";
      EXPECT_EQ(script.Run(caller + "Sub Spin\n" + loop + "\nEnd Sub"), answer) << loop;
    }
  }
}

}  // namespace
}  // namespace talmic::test
