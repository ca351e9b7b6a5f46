// What the host and the user are told of an error.
#include <gtest/gtest.h>

#include "resources/runtime_error.h"
#include "tests/support/desktop.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

constexpr char kDividesByZero[] = "n = 0\r\nPrint 1 / n\r\n";

TEST(ErrorRecord, DescribesEachKindOfError) {
  // A number other than 0 goes with run-time errors that have one, and the messages of the two
  // compile errors end in a newline. The "100%s sure" row fails if a script's own text is ever
  // used as a format string.
  const struct {
    const char* text;
    HRESULT hresult;
    int kind;
    int number;
    const char* message;
  } cases[] = {
      {kDividesByZero, E_SCRIPT_RUNTIME, TAL_KIND_RUNTIME_ERROR, 11,
       "Error on line: 2 - Division by zero"},
      {"Err.Raise 1000, \"me\", \"100%s sure\"", DISP_E_EXCEPTION, TAL_KIND_RUNTIME_ERROR, 1000,
       "Error on line: 1 - 100%s sure"},
      {"Option Explicit\nPrint unheard", DISP_E_UNKNOWNNAME, TAL_KIND_SYMBOL_ERROR, 0,
       "Error on line: 2 - Variable not defined: unheard\n"},
      {"\n\nExit For", E_SCRIPT_EXIT_OUTSIDE_LOOP, TAL_KIND_ERROR, 0,
       "Error on line: 3 - Exit For/Do not within For/Do Loop\n"},
      // A number outside 1 to 65,535 does not fit the record.
      {"Err.Raise -65536", DISP_E_EXCEPTION, TAL_KIND_RUNTIME_ERROR, 0,
       "Error on line: 1 - Application defined or object defined error"},
      {"Err.Raise 65536", E_INVALIDARG, TAL_KIND_RUNTIME_ERROR, 5,
       "Error on line: 1 - Invalid procedure call or argument"},
  };
  for (const auto& test : cases) {
    const ReportedError error = ErrorOf(test.text);
    EXPECT_EQ(std::tie(error.hresult, error.kind, error.number, error.message),
              std::tie(test.hresult, test.kind, test.number, test.message));
  }
}

TEST(ErrorRecord, PlacesASyntaxError) {
  const ReportedError error = ErrorOf("x = 1\nFor i = 1 Then 5\n");
  EXPECT_EQ(error.hresult, E_SCRIPT_SYNTAX);
  // Lines count from 1 and columns from 0: in "For i = 1 Then 5" ten characters precede Then,
  // whose length is 4.
  EXPECT_EQ(std::tie(error.line, error.column, error.length), std::tuple(2, 10, 4));
}

TEST(ErrorRecord, KeepsTheFirstErrorHoweverLong) {
  // The lambda below must become a plain function pointer, so it can capture nothing; a static
  // string is within its reach all the same.
  static const std::string detail(100'000, 'x');
  Script script;
  talRegisterUndefFuncCallbackA(
      script, [](TalContext context, const char*, DISPPARAMS*, VARIANT*) CALLBACK {
        // Two errors come from one call: E_FAIL set here, then DISP_E_OVERFLOW as the answer. The
        // first must win, and the host must hear of one error, not two.
        talSetErrorCodeA(context, E_FAIL, 0, detail.c_str());
        return DISP_E_OVERFLOW;
      });
  EXPECT_EQ(script.Run("Anything 1"), E_FAIL);
  ASSERT_EQ(script.errors.size(), 1u);
  // EXPECT_TRUE keeps a failure from printing two texts of 100,000 characters.
  EXPECT_TRUE(script.errors[0].message == "Error on line: 1 - Internal error <" + detail + ">");
}

TEST(ErrorRecord, EndsAPrintedLineAtItsFirstNul) {
  EXPECT_EQ(Printed("Print \"ab\" & Chr(0) & \"cd\""), "ab");
}

// Outside a callback nothing runs that could fail, and before a compile there is no number.
TEST(ErrorRecord, ComesAloneFromAHostsErrorOutsideACallback) {
  Script script;
  EXPECT_EQ(talSetErrorCodeA(script, E_SCRIPT_RUNTIME, 1000, nullptr), S_OK);
  EXPECT_EQ(script.LastError().hresult, E_SCRIPT_RUNTIME);
  EXPECT_EQ(script.LastError().number, 0);
  EXPECT_EQ(script.Run("Print 1"), S_OK);
  EXPECT_EQ(script.Output(), "1");
}

TEST(ErrorAction, EndLetsTheErrorTakeItsCourseAsContinueDoes) {
  // Divide has no handler of its own, so its error must leave it before "went on" prints and reach
  // the handler in Main.
  const char* const text =
      "Sub Main\nOn Error GoTo Handler\nDivide\nExit Sub\nHandler:\nPrint \"handled\"\nEnd Sub\n"
      "Sub Divide\nx = 1 / 0\nPrint \"went on\"\nEnd Sub\n";
  for (const ErrorAction action : {TAL_ACTION_CONTINUE, TAL_ACTION_END}) {
    Script handled, unhandled;
    handled.errorAction = unhandled.errorAction = action;
    EXPECT_EQ(handled.Run(text), S_OK);
    EXPECT_EQ(handled.Output(), "handled");
    EXPECT_EQ(unhandled.Run("x = 1 / 0\nPrint \"went on\""), E_SCRIPT_RUNTIME);
    EXPECT_EQ(unhandled.Output(), "");
  }
}

TEST(HandledError, ReachesTheHostOnlyOnRequest) {
  const std::string text = std::string("On Error Resume Next\n") + kDividesByZero;
  Script silent, told(TAL_OPTION_REPORT_HANDLED);
  EXPECT_EQ(silent.Run(text), S_OK);
  EXPECT_EQ(told.Run(text), S_OK);
  EXPECT_TRUE(silent.errors.empty());
  // The run succeeded, so the onError flag is what tells the host that the script dealt with this
  // error itself.
  EXPECT_TRUE(told.LastError().onError);
}

TEST(HandledError, ShowsInErrEvenWithoutANumber) {
  // Two statements fail, and the number printed must belong to the second, which gives the
  // one-dimensional a two subscripts. A number left over from the first would show here.
  EXPECT_EQ(Printed("Dim a(1) \n On Error Resume Next \n x = 1 / Len(\"\") \n x = a(1, 1) \n"
                    "Print Hex(Err.Number)"),
            "80040428");
}

TEST(BuiltInBox, ShowsOutputAndErrorsWithoutACallback) {
  TalContext context;
  ASSERT_EQ(talCreateContextA("Sums", nullptr, nullptr, &context), S_OK);
  BoxText output, error;
  // Both answers are set up before the script runs, since a modal box holds up the thread that
  // opens it. They are used in order: first the output, then the error.
  AnswerNextBox(IDOK, &output);
  AnswerNextBox(IDOK, &error);
  talAppendTextA(context, "Print \"Hello\"\nErr.Raise 6");
  talCompile(context);
  talExecute(context);
  talFreeContext(context);
  EXPECT_EQ(output.title + output.text, "SumsHello");
  EXPECT_EQ(error.text, "Error on line: 2 - Overflow");
}

TEST(RuntimeErrorDialog, EndsTheRunOrBreaksIntoIt) {
  talInitTalmicEdit(0);
  const HWND editor = CreateWindowA(TAL_EDIT_CLASSA, "", ES_MULTILINE, 0, 0, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
  ASSERT_TRUE(SetWindowTextA(editor, kDividesByZero));
  for (const auto& [button, result] :
       {std::pair(IDC_ERROR_END, E_SCRIPT_RUNTIME), {IDC_ERROR_DEBUG, S_SCRIPT_PAUSED}}) {
    Script script(0, editor);
    script.errorAction = TAL_ACTION_SHOW_BOX;
    // Run does not return while the dialog is open, so what is to happen in it has to be arranged
    // beforehand.
    OnNextDialog([button](HWND dialog) {
      EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_ERROR_TEXT)),
                "Run-time error '11':\r\n\r\nDivision by zero");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ERROR_CONTINUE)));
      // Cancel must not close the dialog: the button clicked next still has to decide what Run
      // returns.
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      Click(GetDlgItem(dialog, button));
    });
    EXPECT_EQ(script.Run(kDividesByZero), result);
    DWORD start = 0;
    SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    // EM_LINEINDEX counts lines from 0, so 1 is the line of the division. The selection must start
    // there whether the run ended or paused.
    EXPECT_EQ(static_cast<LRESULT>(start), SendMessageW(editor, EM_LINEINDEX, 1, 0));
  }
  DestroyWindow(editor);
}

}  // namespace
}  // namespace talmic::test
