// Compiling several pieces and several times, and the compiler's limits from both sides.

#include <gtest/gtest.h>

#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// "a0", "a1" and so on, each followed by `separator`.
std::string Names(int count, const std::string& separator) {
  std::string all;
  // The separator goes before each name but the first: Names(3, ", ") gives "a0, a1, a2".
  for (int i = 0; i < count; ++i) all += (i ? separator : "") + "a" + std::to_string(i);
  return all;
}

TEST(Compile, EachPieceCountsItsOwnLinesAndEndsItsLastStatement) {
  Script script;
  talAppendTextA(script, "x = 1\ny = 0");
  // An empty piece still takes a number, so the division below is in piece 3. The first piece has
  // no final newline, yet y = 0 must not run into what follows.
  talAppendTextA(script, "");
  talAppendTextA(script, "Print x\nPrint x / y");
  // Adds a fourth piece that is not reached: x / y divides by zero on the second line of piece 3,
  // after 1 was printed.
  script.Run("Print 2");
  EXPECT_EQ(script.Output(), "1");
  EXPECT_EQ(script.LastError().piece, 3);
  EXPECT_EQ(script.LastError().line, 2);
}

TEST(Compile, AnUndefinedProcedureIsReportedAtItsFirstCall) {
  Script script;
  talAppendTextA(script, "\nMissing 1\nMissing 2");
  EXPECT_EQ(script.Compile("x = 1"), E_SCRIPT_NO_PROCEDURE);
  EXPECT_EQ(script.LastError().detail, "Missing");
  EXPECT_EQ(script.LastError().piece, 1);
  EXPECT_EQ(script.LastError().line, 2);
}

TEST(Compile, TheHostMayNameAnObjectWhenAskedForAnUnknownName) {
  // Static, because a lambda used as a plain callback cannot capture; it also outlives the script
  // that refers to it.
  static TestObject object;
  Script script;
  talRegisterUndefVarCallbackA(script, [](TalContext context, const char* name) CALLBACK {
    return talSetGlobalObjectVarA(context, name, &object);
  });
  EXPECT_EQ(script.Run("Sub Main\nPrint o.Echo(1)\nAgain\nEnd Sub\n"
                       "Sub Again\nPrint o.Echo(2)\nEnd Sub"),
            S_OK);
  EXPECT_EQ(script.Output(), "1\n2");
}

TEST(Compile, ASecondCompileAddsTheNewPieces) {
  Script script;
  ASSERT_EQ(script.Run("Dim n\nn = n + 1\nFunction Twice(x)\nTwice = 2 * x\nEnd Function"), S_OK);
  ASSERT_EQ(script.Run("Print Twice(n)\nSub Show\nPrint n\nEnd Sub"), S_OK);
  EXPECT_EQ(talCallFunctionA(script, "Show", nullptr, nullptr), S_OK);
  // The first run leaves n at 1. The second starts from the top again with that value kept, so n
  // becomes 2, Twice prints 4 and Show prints 2.
  EXPECT_EQ(script.Output(), "4\n2");
}

TEST(Compile, NothingRunsBeforeACompile) {
  Script script;
  const auto refused = [&] {
    int piece = -1, line = -1;
    EXPECT_EQ(talExecute(script), E_SCRIPT_WRONG_STATE);
    for (auto step : {talDebugStep, talDebugStepInto, talDebugGo}) {
      EXPECT_EQ(step(script, &piece, &line), E_SCRIPT_WRONG_STATE);
    }
  };
  refused();
  talAppendTextA(script, "Print 1");
  // Appended text alone is not enough; it must be compiled first.
  refused();
  EXPECT_EQ(talCompile(script), S_OK);
  EXPECT_EQ(talExecute(script), S_OK);
  EXPECT_EQ(script.Output(), "1");
}

TEST(Compile, AFailedCompileLeavesNothingThatRuns) {
  // Runs once with no earlier program and once with one that compiled, which must stay usable.
  for (const std::string before : {"", "Print 1\nSub Old\nPrint 2\nEnd Sub"}) {
    Script script;
    if (!before.empty()) script.Compile(before);
    EXPECT_EQ(script.Compile("Print 3\nSub Whole\nPrint 4\nEnd Sub\nSub Half\nPrint 5 +"),
              E_SCRIPT_SYNTAX);
    // Text that is correct by itself fails as well, because the faulty piece before it is still
    // part of the script.
    EXPECT_EQ(script.Compile("Print 6"), E_SCRIPT_SYNTAX);
    EXPECT_EQ(talExecute(script), before.empty() ? E_SCRIPT_WRONG_STATE : S_OK);
    // The result is ignored because Old exists in the second round only; the output checked below
    // tells the rounds apart.
    talCallFunctionA(script, "Old", nullptr, nullptr);
    EXPECT_TRUE(FAILED(talCallFunctionA(script, "Whole", nullptr, nullptr)));
    EXPECT_TRUE(FAILED(talCallFunctionA(script, "Half", nullptr, nullptr)));
    EXPECT_EQ(script.Output(), before.empty() ? "" : "1\n2");
  }
}

TEST(CompileLimit, NodesOfOneProcedure) {
  const std::string body = Repeated("x = 1\n", 2500);  // four nodes a line
  // Each of the two procedures and the main program has 10,000 nodes, so the limit cannot be on
  // their sum. Fifty more lines in one procedure make 10,200 and fail.
  EXPECT_EQ(Script().Compile("Sub A\n" + body + "End Sub\nSub B\n" + body + "End Sub\n" + body),
            S_OK);
  EXPECT_EQ(Script().Compile("Sub A\n" + body + Repeated("x = 1\n", 50) + "End Sub"),
            E_OUTOFMEMORY);
}

TEST(CompileLimit, SymbolsOfTheTableThatTheContextWasMadeWith) {
  talSetSymbolTableSize(2);
  Script few, tooMany, tooLong;
  // The three scripts above keep the size that was set when they were made. This size applies to
  // the scripts made from here on, including the last two in this test.
  talSetSymbolTableSize(96);
  EXPECT_EQ(few.Compile("Dim " + Names(50, ", ")), S_OK);
  EXPECT_EQ(tooMany.Compile("Dim " + Names(150, ", ")), E_SCRIPT_SYMBOL_TABLE_FULL);
  // The text of a literal takes room in the table too, so one long string can fill it without many
  // names.
  EXPECT_EQ(tooLong.Compile("x = \"" + std::string(2048, 'a') + "\""), E_SCRIPT_SYMBOL_TABLE_FULL);
  EXPECT_EQ(Script().Compile("Dim " + Names(6000, "\nDim ")), S_OK);
  EXPECT_EQ(Script().Compile("Dim " + Names(6400, "\nDim ")), E_SCRIPT_SYMBOL_TABLE_FULL);
}

}  // namespace
}  // namespace talmic::test
