// Scripts that parse, but that the code generator refuses.

#include <gtest/gtest.h>

#include "tests/support/script.h"

namespace talmic::test {
namespace {

// Holds one script that must not compile, with the error that it must give. The tests pass lists
// of these to ExpectRefused, which compiles each text in a new script and compares the code, the
// line and, where given, the detail. The cases are grouped by kind of mistake, and their line
// numbers count from 1 over the whole text, including any shared lines put in front.
struct Refusal {
  std::string script;
  int line;
  HRESULT hresult;
  // Left empty, it means that the detail is not compared, not that it must be empty.
  std::string detail = "";
};

// The options apply to the whole list, so a case that needs others takes a call of its own.
void ExpectRefused(std::initializer_list<Refusal> refusals, DWORD options = 0) {
  for (const Refusal& refusal : refusals) {
    // Adds the script's text to any failure, since all cases share the same lines of checks.
    SCOPED_TRACE(refusal.script);
    Script script(options);
    EXPECT_EQ(script.Compile(refusal.script), refusal.hresult);
    EXPECT_EQ(script.LastError().line, refusal.line);
    if (!refusal.detail.empty()) {
      EXPECT_EQ(script.LastError().detail, refusal.detail);
    }
  }
}

// Takes the lines 1 to 3.
const std::string kPoint = "Type Point\n x As Long\nEnd Type\n";
constexpr HRESULT kUnsupportedType = HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE);

TEST(SemanticError, Duplicates) {
  ExpectRefused({
      {"Dim a\nDim a", 2, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Dim a(1)\nDim a(2)", 2, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Dim Len", 1, TYPE_E_AMBIGUOUSNAME, "Len"},
      {"Const a = 1\nConst a = 2", 2, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Sub f\n Dim a\n Const a = 2\nEnd Sub", 3, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Sub f\n a = 1\n Dim a\nEnd Sub", 3, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Sub f(a, a)\nEnd Sub", 1, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Sub f(a())\n Dim a(1)\nEnd Sub", 2, TYPE_E_AMBIGUOUSNAME, "a"},
      {"Sub f\nEnd Sub\nSub f\nEnd Sub", 3, TYPE_E_AMBIGUOUSNAME, "f"},
      {"Sub f\n10 Beep\n10 Beep\nEnd Sub", 3, TYPE_E_AMBIGUOUSNAME},
      {kPoint + "Dim p\nSub f\n Dim p As Point\nEnd Sub", 6, TYPE_E_AMBIGUOUSNAME, "p"},
      {"Dim f\nSub f\nEnd Sub", 2, E_SCRIPT_SYNTAX},
      {"Sub f\nEnd Sub\nDeclare Sub f", 3, E_SCRIPT_FUNCTION_REDEFINED},
  });
}

TEST(SemanticError, UnknownNames) {
  ExpectRefused({
      {"Option Explicit\nSub f\n Print a\nEnd Sub", 3, DISP_E_UNKNOWNNAME, "a"},
      {"Option Explicit\na = 1", 2, DISP_E_UNKNOWNNAME, "a"},
      {"Option Explicit\nSet a = Err", 2, DISP_E_UNKNOWNNAME, "a"},
      {"Option Explicit\na.Clear", 2, DISP_E_UNKNOWNNAME, "a"},
      {"a(1) = 2", 1, DISP_E_UNKNOWNNAME, "a"},
      {"Const a = a", 1, DISP_E_UNKNOWNNAME, "a"},
      {"Set a = New Some.Thing", 1, DISP_E_UNKNOWNNAME, "Some"},
      {kPoint + "Dim p As Point\nPrint p.z", 5, DISP_E_MEMBERNOTFOUND, "z"},
      {"Print .x", 1, E_SCRIPT_CANNOT_COMPLETE, "Invalid qualifier"},
  });
}

TEST(SemanticError, Types) {
  ExpectRefused({
      {"Dim a As Any", 1, kUnsupportedType},
      {"Dim a(3 To 1)", 1, DISP_E_BADINDEX},
      {"Dim a(100000, 100000)", 1, E_OUTOFMEMORY},
      {"Dim a As String * -1", 1, DISP_E_OVERFLOW},
      {"Type T\n a As Byte\nEnd Type", 2, DISP_E_UNKNOWNNAME, "Byte"},
      {"Type T\n a\nEnd Type", 2, DISP_E_UNKNOWNNAME, "a"},
      {"Type T\n a(2) As Long\nEnd Type", 2, DISP_E_UNKNOWNNAME, "a"},
      {"Type T\n a As T\nEnd Type", 2, DISP_E_UNKNOWNNAME, "T"},
      {"Type T\n a As String * 9000\n b As String * 9000\nEnd Type", 3, DISP_E_OVERFLOW},
      {"Const s = \"a\"\nPrint -s", 2, E_SCRIPT_SYNTAX},
      {"Const c% As Integer = 1", 1, E_SCRIPT_SYNTAX, "="},
      {"Const a = 1 / 0", 1, E_SCRIPT_RUNTIME},
  });
}

TEST(SemanticError, Parameters) {
  // Starts with p1 and the loop adds p2 to p50, which makes fifty parameters.
  std::string fifty = "p1";
  for (int i = 2; i <= 50; ++i) fifty += ", p" + std::to_string(i);
  ExpectRefused({
      {"Sub f(" + fifty + ")\nEnd Sub", 1, E_SCRIPT_TOO_MANY_PARAMETERS},
      {"Sub f(Optional a, b)\nEnd Sub", 1, E_FAIL, "Expected: Optional"},
      {"Sub f(ByVal a())\nEnd Sub", 1, E_FAIL, "Array argument must be ByRef"},
      {"Sub f(a%() As Long)\nEnd Sub", 1, TYPE_E_TYPEMISMATCH, "a"},
      {kPoint + "Sub f(ByVal p As Point)\nEnd Sub", 4, E_SCRIPT_CANNOT_COMPLETE,
       "User-defined type may not be passed ByVal"},
      {"Declare Sub f (ByVal a() As Long)", 1, E_SCRIPT_ARRAY_BYVAL},
      {kPoint + "Declare Sub f (ByVal p As Point)", 4, E_SCRIPT_RECORD_BYVAL},
      {"Declare Sub f Elsewhere", 1, E_SCRIPT_SYNTAX},
  });
}

TEST(SemanticError, Calls) {
  // The argument is missed even where f stands without parentheses, as in Print f. At the start of
  // a statement f(1, 2) reads as the target of an assignment, hence the expected equals sign.
  ExpectRefused({
      {"Sub f(a, Optional b)\nEnd Sub\nf", 3, DISP_E_PARAMNOTOPTIONAL},
      {"Function f(a)\nEnd Function\nPrint f", 3, DISP_E_PARAMNOTOPTIONAL},
      {"Declare Sub f App (a)\nf 1, 2", 2, DISP_E_BADPARAMCOUNT},
      {"Dim n As Long\nPrint n(1)", 2, E_SCRIPT_EXPECTED_ARRAY},
      {"f(1, 2)", 1, E_SCRIPT_CANNOT_COMPLETE, "Expected: ="},
      {"Err.Raise(1, 2)", 1, E_INVALIDARG},
  });
}

TEST(SemanticError, Assignments) {
  ExpectRefused({
      {"Sub f\nEnd Sub\nx = f", 3, E_SCRIPT_CANNOT_COMPLETE, "Expected function or variable"},
      {"Function f\nEnd Function\nf = 1", 3, E_SCRIPT_ASSIGNMENT_NOT_ALLOWED},
      {"Mid(s, 1, 1) = \"x\"", 1, E_SCRIPT_ASSIGNMENT_NOT_ALLOWED},
      {"Set Err = Nothing", 1, E_SCRIPT_ASSIGNMENT_NOT_ALLOWED},
      {"For Each 1 In a\nNext", 1, E_SCRIPT_ASSIGNMENT_NOT_ALLOWED},
      {kPoint + "Dim p As Point\np = 1", 5, TYPE_E_TYPEMISMATCH},
      {kPoint + "Type Q\n x As Long\nEnd Type\nDim a(1) As Point, b As Q\na(0) = b", 8,
       TYPE_E_TYPEMISMATCH},
      {"Dim a(1)\nReDim a(2)", 2, E_SCRIPT_CANNOT_COMPLETE, "Array already dimensioned"},
  });
}

TEST(SemanticError, ControlFlow) {
  // An Exit needs an open loop of its own kind: the For is already closed when Exit For stands
  // inside the Do. Labels belong to the procedure that has them, so neither another procedure nor
  // the main program can jump to one, and the main program's labels are out of reach for f.
  ExpectRefused({
      {"Sub f\n If 1 Then Exit Do\nEnd Sub", 2, E_SCRIPT_EXIT_OUTSIDE_LOOP},
      {"For i = 1 To 2\nNext\nDo\n Exit For\nLoop", 4, E_SCRIPT_EXIT_OUTSIDE_LOOP},
      {"Sub f\nHere:\nEnd Sub\nSub g\n GoTo Here\n Beep\nEnd Sub", 5, E_SCRIPT_LABEL_NOT_DEFINED},
      {"Here:\nSub f\n On Error GoTo Here\nEnd Sub", 3, E_SCRIPT_LABEL_NOT_DEFINED},
      {"Sub f\n Resume Nowhere\nEnd Sub", 2, E_SCRIPT_LABEL_NOT_DEFINED},
      {"GoSub Later\nSub f\nLater:\nEnd Sub\nPrint 1", 1, E_SCRIPT_LABEL_NOT_DEFINED},
  });
  ExpectRefused({{"Dim a\na = 1", 2, E_SCRIPT_CANNOT_COMPLETE, "Invalid outside procedure"}},
                TAL_OPTION_PROCEDURES_ONLY);
}

}  // namespace
}  // namespace talmic::test
