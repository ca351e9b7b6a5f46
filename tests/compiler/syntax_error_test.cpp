// What is refused, and where the host is told that it stands.

#include <gtest/gtest.h>

#include "tests/support/script.h"

namespace talmic::test {
namespace {

// Compiles short scripts and compares what the host is told about each refusal: HRESULT, line,
// column, token and sometimes message. ErrorOf gives the error of one script, while the last test
// compiles texts that come close to an error and expects S_OK. Lines count from 1 and columns from
// 0, so the Loop that opens a third line stands at 3, 0. A CR LF pair, a lone CR and a continued
// line each move the line on by one.
TEST(SyntaxError, NamesItsLineColumnAndToken) {
  const struct {
    const char* text;
    int line;
    int column;
    const char* token;
  } cases[] = {
      {"x = 1\r\ny = * 2\r\n", 2, 4, "*"},
      {"x = 1\ry = 2\rLoop", 3, 0, "Loop"},
      {"x = 1 + _\n  2 Then", 2, 4, "Then"},
      {"Print\nPrint 1", 1, 5, "\n"},
      {"Print 1,\n", 1, 8, "\n"},
      {"x = 7 \\ 2", 1, 6, "\\"},
      {"x = \"open\ny = 1", 1, 4, "\"open"},
      {"x = 1e+", 1, 4, "1e+"},
      {"x = 1e999", 1, 4, "1e999"},
      {"x = &H", 1, 4, "&H"},
      {"x = &H100000000", 1, 4, "&H100000000"},
      {"x = 32768%", 1, 4, "32768%"},
      {"x = 1 _ + 2", 1, 5, " _ "},
      {"Foo a:=1, 2", 1, 10, "2"},
      {"Foo 1, , 2", 1, 7, ","},
      {"Dim a()\nReDim a(1, 2)", 2, 9, ","},
      {"Set o = Not p", 1, 8, "Not"},
      {"Const c = 1\nc = 2", 2, 0, "c"},
      {"Sub Main\n  x = 1\n", 3, 0, ""},
  };
  for (const auto& [text, line, column, token] : cases) {
    SCOPED_TRACE(text);
    const ReportedError error = ErrorOf(text);
    EXPECT_EQ(error.hresult, E_SCRIPT_SYNTAX);
    EXPECT_EQ(error.line, line);
    EXPECT_EQ(error.column, column);
    EXPECT_EQ(error.detail, token);
  }
}

TEST(SyntaxError, AnOptionalParameterOfADeclareIsFollowedByOthersOnly) {
  EXPECT_EQ(Script().Compile("Declare Sub F (Name$, Optional Len, Optional ByVal Date As Long)"),
            S_OK);
  for (const std::string next : {"b", "b%", "ByVal b"}) {
    EXPECT_EQ(ErrorOf("\nDeclare Sub F (Optional a, " + next + ")").message,
              "Syntax Error on line: 2 - Expected: Optional\n");
  }
}

// The second assignment clashes with the type that n% gave the name, and the error names n without
// either suffix.
TEST(SyntaxError, ANameKeepsItsSuffix) {
  const ReportedError error = ErrorOf("Sub Main\n  n% = 1\n  n$ = \"\"\nEnd Sub");
  EXPECT_EQ(error.hresult, TYPE_E_TYPEMISMATCH);
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.detail, "n");
}

TEST(SyntaxError, LookAlikesAreAccepted) {
  for (const char* text : {
           "",
           "x = 1  ",
           "x = 1 ' no line break",
           "x = 1 _\n",
           "x = 1\x1A@@@",
           "VERSION 5.00\nAttribute Title = \"a\" & 1",
           "Close #1, #2",
           "Write #1, 2#, 3",
           "Write #1, #2001-02-03#",
           "Sub F(a, b)\n  F a:=1, b:=Len(\"x\")\nEnd Sub",
           "gr\xF6\xDF = 1",
       }) {
    // A new Script for each text keeps one text's names and errors from affecting the next.
    Script script;
    EXPECT_EQ(script.Compile(text), S_OK) << text << script.LastError();
  }
}

}  // namespace
}  // namespace talmic::test
