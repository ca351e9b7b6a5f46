// Where a debugged run pauses, what the host can see there, and how it goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

using Command = HRESULT(WINAPI*)(TalContext, int*, int*);

// Drives scripts through debugged runs and compares the places where they pause with lists of line
// numbers. Load compiles a text and sets breakpoints; Do issues one debug command, while Stops and
// Places repeat one until the run no longer pauses. They leave the last status in `result`, which
// tests read afterwards to tell a normal end from an error. A paused run stays in the context, so
// later commands, talExecute and calls from the host act on it until it ends or is reset.
class Stepping : public testing::Test {
 protected:
  // Compile adds the text after pieces appended earlier, but the breakpoints go to piece 1, so
  // they suit a text loaded alone. A failed ASSERT leaves only this function, and the calling test
  // goes on.
  void Load(const std::string& text, std::initializer_list<int> breakpoints = {}) {
    ASSERT_EQ(script.Compile(text), S_OK) << script.LastError();
    for (int line : breakpoints) ASSERT_EQ(talSetBreakpoint(script, 1, line), S_OK) << line;
  }

  // The line at which `command` pauses; -1 when it does not.
  int Do(Command command) {
    int line = 0;
    result = command(script, nullptr, &line);
    return line;
  }

  // The lines at which `command` pauses when it is repeated to the end of the run.
  std::string Stops(Command command) {
    std::string lines;
    // The length limit ends the loop for a script that would pause forever, and the list then
    // fails the comparison instead of hanging the test.
    for (int line; lines.size() < 200 && (line = Do(command)) > 0;) {
      lines += (lines.empty() ? "" : " ") + std::to_string(line);
    }
    return lines;
  }

  // The same as "piece:line".
  std::string Places(Command command) {
    std::string places;
    int piece = 0, line = 0;
    // Ends on the status rather than on the line, so `result` holds the first status that is not a
    // pause.
    while (places.size() < 200 && (result = command(script, &piece, &line)) == S_SCRIPT_PAUSED) {
      places += (places.empty() ? "" : " ") + std::to_string(piece) + ":" + std::to_string(line);
    }
    return places;
  }

  // Gives "none" for any status but S_OK. The buffer is local, and its text is copied into the
  // returned string.
  std::string Watch(const char* name) {
    char text[32];
    return talGetVarValueStringA(script, name, text, sizeof text) == S_OK ? text : "none";
  }

  // Declared before `script`, so it is destroyed after it and is still there while the script goes
  // away.
  TestObject host;
  Script script;
  HRESULT result = S_OK;
};

constexpr char kCalls[] =
    "x = 1\n"
    "x = Twice(x) + 1\n"
    "Print x\n"
    "Function Twice(n)\n"
    "  Twice = n * 2\n"  // 5
    "End Function\n";

constexpr char kGoSub[] =
    "Sub Main\n"
    "  GoSub work\n"
    "  Exit Sub\n"
    "work:\n"
    "  Print 1\n"  // 5
    "  Return\n"
    "End Sub\n";

constexpr char kHandler[] =
    "Sub Main\n"
    "  On Error GoTo caught\n"
    "  Fail\n"
    "  End\n"
    "caught:\n"  // 5
    "  Resume Next\n"
    "End Sub\n"
    "Sub Fail\n"
    "  Print 1 / Len(\"\")\n"
    "End Sub\n";

TEST_F(Stepping, PausesAtTheLinesOfItsMode) {
  const struct {
    const char* text;
    Command command;
    int breakpoint;
    const char* stops;
    HRESULT result = S_OK;
  } cases[] = {
      {kCalls, talDebugStep, 0, "1 2 2 3"},
      {kCalls, talDebugStepInto, 0, "1 2 5 6 2 3"},
      {kCalls, talDebugStep, 5, "1 2 5 6 2 3"},
      {kCalls, talDebugGo, 5, "5"},
      {kCalls, talDebugGo, 1, "1"},
      {kGoSub, talDebugStep, 0, "2 5 6 3"},
      {kHandler, talDebugStep, 0, "2 3 6 4", S_SCRIPT_END},
      {kHandler, talDebugStepInto, 0, "2 3 9 6 4", S_SCRIPT_END},
      {"For i = 1 To 2\nPrint i\nNext\n", talDebugGo, 2, "2 2"},
      {"For i = 1 To 2\nPrint i\nNext\n", talDebugStep, 0, "1 2 3 1 2 3 1"},
      {"i = 0\nDo\ni = i + 1\nLoop While i < 2\n", talDebugStep, 0, "1 3 4 3 4"},
      {"If 0 Then\nPrint 1\nElseIf 1 Then\nPrint 2\nEnd If\n", talDebugStep, 0, "1 3 4"},
      {"' nothing\n", talDebugStep, 0, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    // The fixture has one Script for all rows, so it is rebuilt in place to keep breakpoints and
    // run state of one row from reaching the next.
    std::destroy_at(&script);
    std::construct_at(&script);
    Load(each.text);
    if (each.breakpoint) talSetBreakpoint(script, 1, each.breakpoint);
    EXPECT_EQ(Stops(each.command), each.stops);
    EXPECT_EQ(result, each.result);
  }
}

TEST_F(Stepping, IntoACallFindsItsFirstLineAtTheSameNumberInAnotherPiece) {
  // This text is piece 1 and the one from Load is piece 2. The call at 1:2 leads to 2:2, so a
  // check for a new line that compared line numbers alone would miss that stop.
  ASSERT_EQ(talAppendTextA(script, "x = 0\nWork\n"), S_OK);
  Load("Sub Work\nx = 2\nEnd Sub\n");
  EXPECT_EQ(Places(talDebugStepInto), "1:1 1:2 2:2 2:3");
  EXPECT_EQ(result, S_OK);
}

// A host may wrap its user's text in pieces that open and close a procedure or a block. Its
// compiled image names the same places.
TEST_F(Stepping, ABlockThatSpansPiecesKeepsEachLineInItsOwnPiece) {
  for (const char* text : {"Sub Main\n", "x = 1\nIf x Then\n", "x = 2\nElse\nx = 3\n",
                           "End If\nx = x / 0\n", "End Sub\n"}) {
    ASSERT_EQ(talAppendTextA(script, text), S_OK);
  }
  ASSERT_EQ(talCompile(script), S_OK) << script.LastError();
  // The compiled image is copied into a second context, and both contexts then go through the same
  // checks.
  DWORD size = 0;
  ASSERT_EQ(talGetCompiledCodeSize(script, &size), S_OK) << script.LastError();
  std::vector<char> image(size);
  ASSERT_EQ(talGetCompiledCode(script, image.data(), size), S_OK);
  Script loaded;
  ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK) << loaded.LastError();

  for (Script* each : {&script, &loaded}) {
    std::string places;
    int piece = 0, line = 0;
    // x is 1, so the run takes 3:1 and skips the Else part at 3:3. The division at 4:2 pauses
    // first and fails on the next step, which ends the loop.
    while ((result = talDebugStep(*each, &piece, &line)) == S_SCRIPT_PAUSED) {
      places += std::to_string(piece) + ":" + std::to_string(line) + " ";
    }
    EXPECT_EQ(places, "2:1 2:2 3:1 4:2 ");
    EXPECT_EQ(result, E_SCRIPT_RUNTIME);
    EXPECT_EQ(each->LastError().piece, 4);
    EXPECT_EQ(each->LastError().line, 2);

    // A run that failed stays at its instruction, so without the reset the next command would go
    // on from 4:2 instead of reaching the breakpoint in piece 3.
    talDebugReset(*each);
    EXPECT_EQ(talSetBreakpoint(*each, 3, 1), S_OK);
    EXPECT_EQ(talDebugGo(*each, &piece, nullptr), S_SCRIPT_PAUSED);
    EXPECT_EQ(piece, 3);
    RuntimeInfo info{};
    EXPECT_EQ(talGetRuntimeInfo(*each, &info, 0), S_OK);
    EXPECT_EQ(info.piece, 3u);
    EXPECT_EQ(info.line, 1u);
  }
}

// An instruction keeps only the low bits of its piece.
TEST_F(Stepping, PiecesPast255AreNamedWhole) {
  // Callbacks without captures can reach only static data, and the text is cleared because it
  // outlives one run of the test.
  static std::string cursor;
  cursor.clear();
  talRegisterDebugCursorCallbacks(
      script, [](TalContext, HWND) CALLBACK {},
      [](TalContext, HWND, int piece, int line)
          CALLBACK { cursor += std::to_string(piece) + ":" + std::to_string(line) + ";"; });
  for (int piece = 1; piece < 300; ++piece) ASSERT_EQ(talAppendTextA(script, "n = n + 1\n"), S_OK);
  Load("Print n\nPrint 1 / Len(\"\")\n");

  EXPECT_EQ(talSetBreakpoint(script, 44, 2), E_FAIL);
  EXPECT_EQ(talSetBreakpoint(script, 300, 2), S_OK);
  int piece = 0, line = 0;
  EXPECT_EQ(talDebugGo(script, &piece, &line), S_SCRIPT_PAUSED);
  EXPECT_EQ(piece, 300);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(cursor, "300:2;");
  RuntimeInfo info{};
  EXPECT_EQ(talGetRuntimeInfo(script, &info, 0), S_OK);
  EXPECT_EQ(info.piece, 300u);

  EXPECT_EQ(talClearBreakpoint(script, 300, 2), S_OK);
  // With the breakpoint gone, the paused run goes on into the division, and the error must name
  // piece 300 as well.
  EXPECT_TRUE(FAILED(talExecute(script)));
  EXPECT_EQ(script.Output(), "299");
  EXPECT_EQ(script.LastError().piece, 300);
  EXPECT_EQ(script.LastError().line, 2);
}

// A debugged run takes the general path, which must end the loop where the fast one does.
TEST_F(Stepping, ACounterAtTheEndOfItsTypeEndsItsLoopAsInAPlainRun) {
  for (const char* loop : {"For small = 32766 To 32767", "For big = 2147483646 To 2147483647",
                           "For big = 2147483645 To 2147483647 Step 2",
                           "For big = -2147483647 To -2147483648 Step -1"}) {
    // Each loop makes two rounds, then stepping the counter overflows: 32767 + 1 does not fit an
    // Integer. Error 6 follows n = 2, hence "26". The Exit For at n > 9 stops a loop that fails to
    // end.
    const std::string text = "On Error Resume Next\nDim small As Integer, big As Long\n" +
                             std::string(loop) +
                             "\nn = n + 1: If n > 9 Then Exit For\nNext\nPrint n & Err.Number\n"
                             "If n = 0 Then\nPrint 0\nEnd If\n";
    SCOPED_TRACE(text);
    std::destroy_at(&script);
    std::construct_at(&script);
    Load(text, {8});
    EXPECT_EQ(talExecute(script), S_OK);
    EXPECT_EQ(script.Output(), "26");
    EXPECT_EQ(Printed(text), "26");
  }
}

TEST_F(Stepping, EachActivationShowsItsOwnLocalsInFrontOfTheGlobals) {
  Load(
      "n = 100\nPrint Sum(2), n\n"
      "Function Sum(n)\nIf n > 0 Then Sum = Sum(n - 1)\nSum = Sum + n\nEnd Function\n",
      {5});
  for (const char* n : {"0", "1", "2"}) {
    EXPECT_EQ(talExecute(script), S_SCRIPT_PAUSED);
    EXPECT_EQ(Watch("n"), n);
  }
  // Despite its name, the call changes the local n of the paused activation: Sum(1) gave 1, and 1
  // + 20 prints 21, while the global stays 100.
  EXPECT_EQ(talSetGlobalLongVarA(script, "n", 20), S_OK);
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(script.Output(), "21 100");
  EXPECT_EQ(Watch("n"), "100");
}

// A breakpoint anywhere makes every run a debugged one, but only a pause shows where it stands.
TEST_F(Stepping, LocalsAreSeenOnlyWhileTheRunIsPaused) {
  std::string seen;
  // Look runs inside Work, where the local n is 2, but the run is not paused then, so Watch finds
  // the global 1.
  host.Define(L"Look", [&](const TestObject::Call&) {
    seen += Watch("n") + ";";
    return S_OK;
  });
  talSetGlobalObjectVarW(script, L"Host", &host);
  Load("n = 1\nWork 2\nSub Work(n)\nHost.Look\nn = n + 1\nEnd Sub\n", {5});
  EXPECT_EQ(talExecute(script), S_SCRIPT_PAUSED);
  EXPECT_EQ(Watch("n"), "2");
  EXPECT_EQ(Do(talDebugStep), 6);
  EXPECT_EQ(Watch("n"), "3");
  EXPECT_EQ(Do(talDebugGo), -1);
  EXPECT_EQ(Watch("n"), "1");
  // The earlier run has ended, so this starts a new one and calls Look a second time.
  Stops(talDebugStepInto);
  EXPECT_EQ(seen, "1;1;");
}

TEST_F(Stepping, ABindingOfALocalEndsWithItsCall) {
  Load("Work\nWork\nSub Work\nDim n As Long\nn = n + 1\nPrint n\nEnd Sub\n", {5});
  LONG n = 10;
  ASSERT_EQ(Do(talDebugGo), 5);
  // The binding replaces the local of the first call: 10 + 1 is printed and stored in the host's
  // variable. The second call has a fresh n and prints 1, leaving the host's 11 alone.
  EXPECT_EQ(talSetGlobalLongRefA(script, "n", &n), S_OK);
  talClearBreakpoint(script, 1, 5);
  Do(talDebugGo);
  EXPECT_EQ(script.Output(), "11\n1");
  EXPECT_EQ(n, 11);
}

TEST_F(Stepping, APausedRunKeepsItsObjectsUntilItIsReset) {
  talSetGlobalObjectVarW(script, L"Host", &host);
  Load("Sub Main\nDim o As Object\nSet o = Host\nPrint 1\nEnd Sub\nSub Other\nEnd Sub\n", {4});
  ASSERT_EQ(Do(talDebugGo), 4);
  EXPECT_EQ(talCallFunctionA(script, "Other", nullptr, nullptr), S_OK);
  // One reference is the fixture's, one the global's and one the paused local o's. Calling Other
  // in between must not release the last, which goes with the reset.
  EXPECT_EQ(host.references, 3);
  EXPECT_EQ(talDebugReset(script), S_OK);
  EXPECT_EQ(host.references, 2);
  EXPECT_EQ(Do(talDebugStep), 3);
  EXPECT_EQ(Do(talDebugGo), 4);
  script.Free();
  EXPECT_EQ(host.references, 1);
}

TEST_F(Stepping, OnlyADebuggedRunIsHeldToTwentyLevels) {
  Load("Dim depth\nDown depth\nSub Down(n)\nIf n > 1 Then Down n - 1\nEnd Sub\n");
  // Nineteen nested calls of Down pass under the debugger and twenty end in error 28, while
  // talExecute without breakpoints manages twenty.
  talSetGlobalLongVarA(script, "depth", 19);
  Do(talDebugGo);
  EXPECT_EQ(result, S_OK);
  talSetGlobalLongVarA(script, "depth", 20);
  EXPECT_EQ(talExecute(script), S_OK);
  Do(talDebugGo);
  EXPECT_EQ(script.LastError().number, 28);
}

TEST_F(Stepping, AnErrorLeavesADebuggedRunAtItsInstruction) {
  Load("Dim n As Long\nPrint 1\nPrint 6 / n\n");
  EXPECT_EQ(Do(talDebugGo), -1);
  EXPECT_TRUE(FAILED(result));
  talSetGlobalLongVarA(script, "n", 2);
  // Goes on at the failed division with the new n and does not print 1 again.
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(script.Output(), "1\n3");
}

TEST_F(Stepping, DebuggingAnErrorRepeatsItsInstruction) {
  script.errorAction = TAL_ACTION_DEBUG;
  Load("Print 1\nDivide 0\nSub Divide(n)\nPrint 6 / n\nEnd Sub\n");
  EXPECT_EQ(talExecute(script), S_SCRIPT_PAUSED);
  // n is still 0, so the repeated division fails once more and pauses at the same line. After n
  // becomes 2, the same instruction yields 3.
  EXPECT_EQ(Do(talDebugStep), 4);
  talSetGlobalLongVarA(script, "n", 2);
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(script.Output(), "1\n3");
}

constexpr char kAside[] =
    "Print 1\n"
    "Print 2\n"
    "Print 3\n"
    "Sub Fail\n"
    "Print 1 / Len(\"\")\n"  // 5
    "End Sub\n"
    "Sub Halt\n"
    "Print 6\n"
    "Print 7\n"
    "End Sub\n";

TEST_F(Stepping, ACallMadeWhileARunIsPausedLeavesThatRunToGoOn) {
  Load(kAside, {2});
  ASSERT_EQ(Do(talDebugGo), 2);
  EXPECT_EQ(talCallFunctionA(script, "Fail", nullptr, nullptr), E_SCRIPT_RUNTIME);
  EXPECT_EQ(script.LastError().number, 11);
  EXPECT_EQ(talCallFunctionA(script, "Halt", nullptr, nullptr), S_OK);
  EXPECT_EQ(Stops(talDebugGo), "");
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(script.Output(), "1\n6\n7\n2\n3");
}

// The call that pauses is resumed first, and the run paused before it then goes on.
TEST_F(Stepping, ACallThatPausesWhileARunIsPausedIsResumedFirst) {
  Load(kAside, {2, 8});
  ASSERT_EQ(Do(talDebugGo), 2);
  int line = 0;
  EXPECT_EQ(talCallFunctionA(script, "Halt", nullptr, nullptr), S_SCRIPT_PAUSED);
  EXPECT_EQ(talCallFunctionA(script, "Fail", nullptr, nullptr), E_SCRIPT_RUNTIME);
  EXPECT_EQ(Stops(talDebugGo), "");
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(script.Output(), "1\n6\n7\n2\n3");

  script.printed.clear();
  ASSERT_EQ(Do(talDebugGo), 2);
  EXPECT_EQ(talDebugFunctionA(script, "Halt", nullptr, nullptr, nullptr, &line), S_SCRIPT_PAUSED);
  EXPECT_EQ(line, 8);
  EXPECT_EQ(Stops(talDebugStep), "9 10 3");
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(script.Output(), "1\n6\n7\n2\n3");
}

TEST_F(Stepping, CallsOfTheHostPauseTooAndMoveTheCursor) {
  static std::string cursor;
  cursor.clear();
  talRegisterDebugCursorCallbacks(
      script, [](TalContext, HWND) CALLBACK { cursor += "clear;"; },
      [](TalContext, HWND, int, int line) CALLBACK { cursor += std::to_string(line) + ";"; });
  Load("Print 0\nSub Bump(n As Long)\nn = n + 1\nPrint n\nEnd Sub\n");
  LONG counter = 1;
  VARIANT reference{.vt = VT_I4 | VT_BYREF, .plVal = &counter};
  DISPPARAMS arguments{&reference, nullptr, 1, 0};

  EXPECT_EQ(talDebugFunctionA(script, "Nope", nullptr, nullptr, nullptr, nullptr),
            E_SCRIPT_NO_PROCEDURE);
  EXPECT_EQ(talDebugFunctionW(script, L"bump", &arguments, nullptr, nullptr, nullptr),
            S_SCRIPT_PAUSED);
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(counter, 2);

  talSetBreakpoint(script, 1, 4);
  EXPECT_EQ(talCallFunctionA(script, "Bump", &arguments, nullptr), S_SCRIPT_PAUSED);
  counter = -1;  // The call has returned, so the variable is the host's again.
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(script.Output(), "2\n3");
  EXPECT_EQ(cursor, "clear;-1;clear;3;clear;clear;4;clear;");
}

}  // namespace
}  // namespace talmic::test
