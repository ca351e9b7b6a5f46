// What a host may do from inside its callbacks.

#include <gtest/gtest.h>

#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// A script whose `Host.Act` runs `action`.
class Callbacks : public testing::Test {
 protected:
  // Act and the Host global have to exist before the script runs. The action's own outcome is not
  // passed on: Act answers S_OK, so whatever goes wrong must reach the script by another way.
  HRESULT Run(const std::string& text, std::function<void()> action) {
    host.Define(L"Act", [action](const TestObject::Call&) {
      action();
      return S_OK;
    });
    talSetGlobalObjectVarW(script, L"Host", &host);
    return script.Run(text);
  }

  // Declared before script and so destroyed after it: the script may still hold references to the
  // object.
  TestObject host;
  Script script;
};

TEST_F(Callbacks, AnErrorSetByTheHostOutlastsItsLaterCalls) {
  const HRESULT hr = Run("Dim n\nHost.Act\nPrint \"went on\"", [&] {
    EXPECT_EQ(talSetErrorCodeA(script, E_SCRIPT_RUNTIME, 53, "d\xE9tail"), S_OK);
    EXPECT_EQ(talSetGlobalLongVarA(script, "n", 1), S_OK);
  });
  EXPECT_EQ(hr, E_SCRIPT_RUNTIME);
  EXPECT_EQ(script.Output(), "");
  EXPECT_EQ(script.LastError().number, 53);
  EXPECT_EQ(script.LastError().line, 2);
  EXPECT_EQ(script.LastError().detail, "d\xE9tail");
}

TEST_F(Callbacks, AFailureOfANestedCallStaysWithTheHost) {
  const char* const text =
      "Dim n As Long\nHost.Act\nPrint \"went on\"\nSub Fail\nn = 1 / n\nEnd Sub";
  const HRESULT hr = Run(text, [&] {
    // n is still 0, so Fail divides by zero. That failure is the answer to this call and must not
    // end the outer run.
    EXPECT_TRUE(FAILED(talCallFunctionA(script, "Fail", nullptr, nullptr)));
    EXPECT_EQ(talCompile(script), S_OK);
  });
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(script.Output(), "went on");
}

// A host's E_SCRIPT_RUNTIME carries the number of the run that failed inside it, or none at all;
// never that of an error the script took earlier.
TEST_F(Callbacks, ARunTimeFailureOfTheHostCarriesNoEarlierNumber) {
  host.Define(L"Refuse", [](const TestObject::Call&) { return E_SCRIPT_RUNTIME; });
  host.Define(L"Forward", [&](const TestObject::Call&) {
    // Hands on the result of the nested run unchanged, so the script should see number 11 from the
    // division in Divide.
    return talCallFunctionA(script, "Divide", nullptr, nullptr);
  });
  const char* const text =
      "On Error Resume Next\n"
      "Err.Raise 1234\n"
      "Host.Refuse\n"
      "Print Err.Number = 1234, Err.Number = &H8007065B\n"
      "Err.Raise 1234\n"
      "Host.Forward\n"
      "Print Err.Number\n"
      "Sub Divide\nx = 1 / 0\nEnd Sub";
  // These scripts call other members of Host than Act, so the action is empty.
  EXPECT_EQ(Run(text, [] {}), S_OK);
  EXPECT_EQ(script.Output(), "False True\n11");
}

// What a nested call raised and handled stays inside it: the host's own answer, or the number it
// set before, is what the script reads.
TEST_F(Callbacks, AnErrorHandledInANestedCallLeavesTheHostsOwnAlone) {
  // Handle raises 99 and handles it itself, so the call succeeds and 99 must not show up outside.
  const auto handleInside = [&] {
    EXPECT_EQ(talCallFunctionA(script, "Handle", nullptr, nullptr), S_OK);
  };
  host.Define(L"Refuse", [&](const TestObject::Call&) {
    handleInside();
    return E_SCRIPT_RUNTIME;
  });
  host.Define(L"SetAndGoOn", [&](const TestObject::Call&) {
    // Set before the nested call: 55 has to survive the raising and handling of 99 and reach the
    // script although the member returns S_OK.
    EXPECT_EQ(talSetErrorCodeA(script, E_SCRIPT_RUNTIME, 55, nullptr), S_OK);
    handleInside();
    return S_OK;
  });
  const char* const text =
      "On Error Resume Next\n"
      "Host.Refuse\n"
      "Print Err.Number = &H8007065B\n"
      "Err.Clear\n"
      "Host.SetAndGoOn\n"
      "Print Err.Number\n"
      "Sub Handle\nOn Error Resume Next\nErr.Raise 99\nEnd Sub";
  EXPECT_EQ(Run(text, [] {}), S_OK);
  EXPECT_EQ(script.Output(), "True\n55");
}

TEST_F(Callbacks, AnotherContextMayRunInBetween) {
  // A second script runs to its end inside the callback. The conversion error that follows must
  // still be recorded for the first one.
  Run("Host.Act\nPrint CInt(\"x\")", [] { EXPECT_EQ(Printed("Print 1"), "1"); });
  EXPECT_EQ(script.LastError().number, 13);
}

// Both names are missing from the script, but only Gadget may reach the callback. Hex(255) has to
// give the built-in's FF, not the text "host".
TEST(UndefinedFunction, NeverHearsOfABuiltIn) {
  Script script;
  talRegisterUndefFuncCallbackA(script,
                                [](TalContext, const char*, DISPPARAMS*, VARIANT* result) CALLBACK {
                                  *result = {.vt = VT_BSTR, .bstrVal = SysAllocString(L"host")};
                                  return S_OK;
                                });
  EXPECT_EQ(script.Run("Print Hex(255), Gadget(255)"), S_OK);
  EXPECT_EQ(script.Output(), "FF host");
}

TEST_F(Callbacks, TheRunningProgramCannotBeCompiledAgain) {
  // The refused text must leave the running program as it was, so the output is 1 and not 2.
  Run("Host.Act\nPrint 1", [&] { EXPECT_EQ(script.Compile("Print 2"), E_SCRIPT_WRONG_STATE); });
  EXPECT_EQ(script.Output(), "1");
}

TEST_F(Callbacks, LookingAtVariablesDoesNotSwallowTheErrorBeingDelivered) {
  // Runs while the error of the third line is being delivered. Reading n succeeds, and that
  // success must not replace the failure that Run returns in the end.
  talRegisterOutputCallbackW(script, [](ErrorRecord* record) CALLBACK -> ErrorAction {
    LONG n = 0;
    talGetGlobalLongVarA(record->context, "n", &n);
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(FAILED(record->hresult));
    return TAL_ACTION_CONTINUE;
  });
  EXPECT_TRUE(FAILED(script.Run("Dim n\nn = 7\nn = 1 / Len(\"\")\nn = 8\nPrint n")));
}

TEST_F(Callbacks, TheYieldAnswerEndsTheRun) {
  // Static because a lambda used as a plain function pointer cannot capture. It is reset below so
  // that a repeated test starts counting from zero.
  static int polls;
  polls = 0;
  talRegisterYieldCallback(script,
                           [](TalContext) CALLBACK -> HRESULT { return ++polls < 5 ? 0 : 42; });
  // The loop has no end of its own. The first four polls answer 0, the fifth 42, and that number
  // comes back as the result of the run although it is not a failure code.
  EXPECT_EQ(script.Run("Do\nLoop"), 42);
}

}  // namespace
}  // namespace talmic::test
