// Running, stepping and watching a script in the editor, and in a host's own edit window.

#include <mutex>

#include "editor/window/edit_messages.h"
#include "tests/editor_app/editor_fixture.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Twice changes its argument in place, so total goes from 20 to 40 to 80. The tests rely on the
// line numbers, counted from 1: the calls are on 3 and 4, Print on 5 and the doubling on 8.
constexpr char kDoubling[] =
    "Sub Main\n"
    "  total = 20\n"
    "  Twice total\n"
    "  Twice total\n"
    "  Print total\n"
    "End Sub\n"
    "Sub Twice(n)\n"
    "  n = n * 2\n"
    "End Sub\n";

// Ids within the box that reports a run-time error.
constexpr int kDebugButton = 1;
constexpr int kEndButton = 3;
constexpr int kErrorTextId = 1004;

// Plays the host: it notes what is printed and each end of a run, and leaves errors to the editor.
class Running : public EditorTest {
 protected:
  Running() {
    // The callbacks are plain functions without captures, so the test travels as the user
    // parameter and Note gets it back from the context.
    params.dwUserParam = reinterpret_cast<DWORD_PTR>(this);
    params.pfnEndRun = [](TalContext context) CALLBACK { Note(context, "end"); };
    params.pfnOutput = [](ErrorRecord* record) CALLBACK -> ErrorAction {
      if (record->kind != TAL_KIND_MESSAGE) return TAL_ACTION_SHOW_BOX;
      Note(record->context, record->messageA);
      return TAL_ACTION_CONTINUE;
    };
  }

  static void Note(TalContext context, const std::string& event) {
    auto& test = *reinterpret_cast<Running*>(talGetUserParam(context));
    // The log may be read by the test while a callback adds to it.
    const std::lock_guard lock(test.m_mutex);
    test.m_log += event + ";";
  }
  std::string Log() {
    const std::lock_guard lock(m_mutex);
    return m_log;
  }

  // Lines count from 1 and columns from 0, whereas EM_LINEINDEX counts lines from 0.
  void MoveCaret(int line, int column = 0) {
    const int position = SendMessageA(edit, EM_LINEINDEX, line - 1, 0) + column;
    Select(position, position);
  }

  // The line that the margin's yellow arrow points at, or 0.
  int ArrowLine() {
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    constexpr POINT kArrowMiddle{8, 6};
    const HDC dc = GetDC(edit);
    // Goes from the last line up, so running out of lines leaves 0, the answer for no arrow.
    int line = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    for (; line > 0; --line) {
      POINT start{};
      // In a rich edit control the point is passed in wParam and the character index in lParam.
      SendMessageA(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&start),
                   SendMessageA(edit, EM_LINEINDEX, line - 1, 0));
      if (GetPixel(dc, kArrowMiddle.x, start.y + kArrowMiddle.y) == kYellow) break;
    }
    ReleaseDC(edit, dc);
    return line;
  }

  std::string StartItem() { return ItemText(OpenMenu(3), IDM_START); }

  // Watches the word at the caret and returns the text of the box, which is empty when there is no
  // value.
  std::string QuickWatch(int line, int column) {
    MoveCaret(line, column);
    QueueKeys({VK_SHIFT, VK_F9});
    return Answer(IDOK, "Talmic Quick Watch");
  }

 private:
  std::mutex m_mutex;
  std::string m_log;
};

TEST_F(Running, ADebuggingSessionAtTheKeyboard) {
  OpenScript(kDoubling);
  // Without a run there is nothing to watch.
  EXPECT_EQ(QuickWatch(2, 4), "");
  MoveCaret(3);
  QueueKeys({VK_F9});
  QueueKeys({VK_F5});
  EXPECT_SOON(ArrowLine(), 3);
  EXPECT_EQ(StartItem(), "&Continue\tF5");
  EXPECT_EQ(QuickWatch(2, 4), "20");

  // Steps over the call: Twice runs as a whole and total becomes 40.
  QueueKeys({VK_SHIFT, VK_F8});
  EXPECT_SOON(ArrowLine(), 4);
  // Steps into the second call and stops at its first statement, where n is 40.
  QueueKeys({VK_F8});
  EXPECT_SOON(ArrowLine(), 8);
  EXPECT_EQ(QuickWatch(8, 2), "40");

  QueueKeys({VK_F5});
  EXPECT_SOON(Log(), "80;end;");
  EXPECT_SOON(ArrowLine(), 0);
  EXPECT_EQ(StartItem(), "&Start\tF5");
}

TEST_F(Running, APausedRunEndsWithEndNewAndClosing) {
  OpenScript(kDoubling);
  EXPECT_EQ(Run(IDM_STEP_INTO), S_SCRIPT_PAUSED);
  Run(IDM_END);
  // The run is over already; a second End must not be reported to the host again.
  Run(IDM_END);
  EXPECT_EQ(Log(), "end;");
  EXPECT_EQ(Run(IDM_STEP_OVER), S_SCRIPT_PAUSED);
  Run(IDM_NEW);
  EXPECT_EQ(Log(), "end;end;");
  // IDM_NEW emptied the window, so the script is put back for the third run.
  SetWindowTextA(edit, kDoubling);
  EXPECT_EQ(Run(IDM_STEP_INTO), S_SCRIPT_PAUSED);
  Close();
  EXPECT_EQ(Log(), "end;end;end;");
}

TEST_F(Running, DebugStopsAtTheFailingLineAndContinueGoesOnFromThere) {
  OpenScript(
      "Sub Main\n  Print \"start\"\n  Divide 0\nEnd Sub\nSub Divide(n)\n  x = 1 / n\nEnd Sub\n");
  QueueKeys({VK_F5});
  const HWND dialog = Dialog(kTitle);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kErrorTextId)),
            "Run-time error '11':\r\n\r\nDivision by zero");
  Dismiss(dialog, kDebugButton);
  EXPECT_SOON(ArrowLine(), 6);
  // Column 10 of "  x = 1 / n" is the n.
  EXPECT_EQ(QuickWatch(6, 10), "0");

  // Continuing repeats the failing line, and since n is still 0 the same box returns. The log has
  // "start" just once, so the script did not begin again.
  QueueKeys({VK_F5});
  Dismiss(Dialog(kTitle), kEndButton);
  EXPECT_SOON(Log(), "start;end;");
  EXPECT_EQ(CaretLine(), 6);
}

TEST_F(Running, AScriptThatDoesNotCompileLeavesNoRun) {
  OpenScript("Print 1\nx = * 2\n");
  Post(IDM_START);
  EXPECT_EQ(Answer(IDOK), "Compile error:\n\nSyntax error\n");
  // The first line takes offsets 0 to 7 with its line break, so the "*" in "x = * 2" is at 12.
  EXPECT_SOON(Selection(), std::pair(12, 13));
  // Replaces the selected "*", which makes the line valid.
  QueueText("-");
  QueueKeys({VK_F5});
  EXPECT_SOON(Log(), "1;end;");
}

TEST_F(Running, CommandsGivenWhileTheScriptExecutesCannotPullItsContextAway) {
  OpenScript(
      "On Error Resume Next: ScriptEditor \"\"\nMsgBox \"wait\", 0, \"Box\"\nPrint 1\nPrint 2\n");
  SendMessageA(edit, EDM_BREAKPOINTOP, iopSet, 4);
  Post(IDM_START);
  Dialog("Box");
  EXPECT_EQ(Run(IDM_START), HRESULT_FROM_WIN32(ERROR_BUSY));
  Run(IDM_END);
  EXPECT_EQ(Log(), "");
  Answer(IDOK, "Box");
  EXPECT_SOON(Log(), "1;end;");
}

TEST_F(Running, AScriptCannotOpenTheEditorThatRunsIt) {
  OpenScript(
      "On Error Resume Next\nScriptEditor \"\"\nPrint Err.Number\n"
      "ScriptEditor \"a\" & Chr(0)\nPrint Err.Number\n");
  EXPECT_EQ(Run(IDM_START), S_OK);
  // The refusal to open a second editor is 17. The name with a null character gives 52, so the
  // name is checked before that refusal.
  EXPECT_EQ(Log(), "17;52;end;");
}

TEST_F(Running, TheHostsTextObjectAndFunctionsServeEveryRun) {
  TestObject object;
  params.pDispatch = &object;
  params.pszText = "Const Greeting = \"hello\"\n";
  params.dwOptions = TAL_OPTION_LENIENT_NUMBERS;
  params.pfnUndefFunc = [](TalContext context, const char* name, DISPPARAMS*, VARIANT*) CALLBACK {
    Note(context, name);
    return S_OK;
  };
  params.pfnAfterCompile = [](TalContext context) CALLBACK {
    Note(context, "compiled");
    return S_OK;
  };
  OpenScript("Print Greeting\nPrint CDbl(\"2x\")\nPrint Echo(\"echo\")\nCall Missing(1)\n");
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(SUCCEEDED(Run(IDM_START)));
    // Each run must give back the references it took, leaving the one the test holds.
    EXPECT_EQ(object.references, 1);
  }
  Close();
  // One entry per line of the script, between the note after compiling and the end; "2x" counts as
  // 2 because of the lenient numbers. Two runs must give the same log twice.
  const std::string once = "compiled;hello;2;echo;Missing;end;";
  EXPECT_EQ(Log(), once + once);
  // Closing clears the pointer in the host's structure.
  EXPECT_EQ(params.pDispatch, nullptr);
}

TEST_F(Running, TheFirstFailureInSettingUpARunIsShownAndAnswered) {
  params.pszTypeLib = "missing.tlb";
  params.pszText = "' fine";
  flags = TAL_EDITOR_SHOW_FAILURES;
  OpenScript("Print 1");
  // Run does not return while the failure's box is open, so another thread has to answer it.
  std::thread user([&] { EXPECT_NE(Answer(IDOK, "Verdane Talmic"), ""); });
  EXPECT_EQ(Run(IDM_START), TYPE_E_CANTLOADLIBRARY);
  user.join();

  params.pszTypeLib = nullptr;
  params.pfnAfterCompile = [](TalContext) CALLBACK { return E_ABORT; };
  EXPECT_EQ(Run(IDM_START), E_ABORT);
  // Neither attempt got as far as a run, so no end is reported either.
  EXPECT_EQ(Log(), "");
}

TEST_F(Running, AHostRunsItsOwnEditWindow) {
  ASSERT_EQ(talInitTalmicEdit(0), S_OK);
  // The window class belongs to the library's module, so that module's handle is passed.
  const HWND own = CreateWindowExA(0, TAL_EDIT_CLASSA, nullptr, WS_POPUP | ES_MULTILINE, 0, 0, 400,
                                   300, nullptr, nullptr, GetModuleHandleA("Talmic40"), nullptr);
  SetWindowTextA(own, kDoubling);
  SendMessageA(own, EDM_BREAKPOINTOP, iopSet, 5);
  EXPECT_EQ(talStartScript(&params, own, 0), S_SCRIPT_PAUSED);
  EXPECT_EQ(Log(), "");
  // The same call on a window with a paused run continues it; the log shows one output and one
  // end.
  EXPECT_TRUE(SUCCEEDED(talStartScript(&params, own, 0)));
  EXPECT_EQ(Log(), "80;end;");
  DestroyWindow(own);
  EXPECT_EQ(talStartScript(nullptr, own, 0), E_INVALIDARG);
}

}  // namespace
}  // namespace talmic::test
