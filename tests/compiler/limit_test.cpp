// The limits of what one compile takes. Just below each the script compiles; just above it the
// compile fails with the limit's code, at the line where the script passed it, in words that say
// which limit that was.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/script.h"

namespace talmic::test {
namespace {

// `prefix0 suffix`, `prefix1 suffix`, ... each followed by the separator.
std::string Numbered(const std::string& prefix, const std::string& suffix, int count,
                     const std::string& separator = "\n") {
  std::string all;
  for (int i = 0; i < count; ++i) all += prefix + std::to_string(i) + suffix + separator;
  return all;
}

// Types T0 to T`last`, each a field of the next.
std::string NestedTypes(int last) {
  std::string types = "Type T0\n x As Integer\nEnd Type\n";
  for (int i = 1; i <= last; ++i) {
    types += "Type T" + std::to_string(i) + "\n x As T" + std::to_string(i - 1) + "\nEnd Type\n";
  }
  return types;
}

struct Limit {
  const char* name;
  std::function<std::string(int)> script;
  int most;  // the largest count that compiles
  HRESULT hresult;
  int line;  // where the count one higher fails
  std::string text;
};

const Limit kLimits[] = {
    {"blocks",
     [](int n) {
       return "Sub F\n" + Repeated("If 1 Then\n", n) + Repeated("End If\n", n) + "End Sub";
     },
     34, E_SCRIPT_LIMIT, 37, "Blocks or parentheses nested too deeply"},
    {"parentheses", [](int n) { return "\nPrint " + Repeated("(", n) + "1" + Repeated(")", n); },
     177, E_SCRIPT_LIMIT, 2, "Blocks or parentheses nested too deeply"},
    {"calls in a procedure",
     [](int n) { return "Sub G\nEnd Sub\nSub F\n" + Repeated("G\n", n) + "End Sub"; }, 3399,
     E_OUTOFMEMORY, 3403, "Procedure too large"},
    {"ElseIfs in a procedure",
     [](int n) {
       return "Sub F(x)\nIf x = 0 Then\n" + Repeated("ElseIf x = 1 Then\n", n) + "End If\nEnd Sub";
     },
     2547, E_OUTOFMEMORY, 2551, "Procedure too large"},
    {"terms of a statement", [](int n) { return "x = 1" + Repeated(" + 1", n); }, 5097,
     E_OUTOFMEMORY, 1, "Statement too large"},
    {"a fixed-length String",
     [](int n) { return "Print 1\nDim s As String * " + std::to_string(n); }, 32767,
     DISP_E_OVERFLOW, 2, "Fixed-length String longer than 32,767 characters"},
    {"a fixed-length String's sign",
     [](int n) { return "Print 1\nDim s As String * " + std::to_string(-n); }, 0, DISP_E_OVERFLOW,
     2, "Fixed-length String of negative length"},
    {"bytes of a Type",
     [](int n) { return "Type T\n" + Numbered(" f", " As Variant", n) + "End Type"; }, 2047,
     DISP_E_OVERFLOW, 2049, "Type larger than 32,767 bytes"},
    {"fields of a Type",
     [](int n) { return NestedTypes(30) + "Type U\n" + Numbered(" f", " As T30", n) + "End Type"; },
     1023, DISP_E_OVERFLOW, 1118, "Type with more than 32,767 fields"},
    {"Types within Types", [](int n) { return NestedTypes(n); }, 32, DISP_E_OVERFLOW, 101,
     "Types nested more than 32 deep"},
    {"parameters of a Declare",
     [](int n) { return "Declare Sub F (" + Numbered("a", "", n, ", ") + "z)"; }, 48,
     E_SCRIPT_LIMIT, 1, "Max number of parameters exceeded"},
    {"a dialog",
     [](int n) {
       return "Begin Dialog D 200, 100, \"Title\"\n" +
              Repeated("Text 0, 0, 1, 1, \"" + std::string(200, 'x') + "\"\n", n) + "End Dialog";
     },
     38, E_SCRIPT_LIMIT, 40, "Dialog larger than 16,384 bytes"},
};

TEST(CompileLimit, IsNamedWithTheLineThatPassedIt) {
  for (const Limit& limit : kLimits) {
    SCOPED_TRACE(limit.name);
    EXPECT_EQ(Script().Compile(limit.script(limit.most)), S_OK);
    Script script;
    EXPECT_EQ(script.Compile(limit.script(limit.most + 1)), limit.hresult);
    const ReportedError error = script.LastError();
    EXPECT_EQ(error.hresult, limit.hresult);
    EXPECT_EQ(error.line, limit.line);
    EXPECT_EQ(error.detail, limit.text);
    EXPECT_EQ(error.message,
              "Error on line: " + std::to_string(limit.line) + " - " + limit.text + "\n");
  }
}

// Memory that does run out is still told in the system's words.
TEST(CompileLimit, IsNoShortageOfMemory) {
  Script script;
  EXPECT_EQ(script.Compile("Sub F\nDim a(100000, 100000)\nEnd Sub"), E_OUTOFMEMORY);
  EXPECT_EQ(script.LastError().detail, "");
  EXPECT_EQ(script.LastError().message.find("too large"), std::string::npos);
}

}  // namespace
}  // namespace talmic::test
