// The dialog function, the event procedures of forms, and the Dlg built-ins that they use.

#include <fstream>

#include "tests/dialog/dialog_fixture.h"

namespace talmic::test {
namespace {

// Runs scripts whose open dialog calls back into script code, and compares what that code prints.
// Show registers the user's actions first, then runs the script, so the actions happen while the
// script waits in Dialog. The dialog function gets an id, an action and a value. In these tests a
// nonzero result keeps the dialog open after a button, except after Cancel. Many tests share the
// script of WithFunction and rely on its control indexes and line numbers.
class Events : public SourceAndImage {};
using Breakpoints = DialogTest;

// `body` is that of the dialog function F(id, action, value).
std::string WithFunction(const std::string& body) {
  return R"(Dim items(2), others(1 To 3) As Long
Begin Dialog D 200, 100, "Events", .F
  TextBox 4, 4, 60, 12, .Who
  ListBox 4, 20, 60, 40, items(), .Listed
  CheckBox 70, 4, 60, 12, "Check", .Ticked
  OKButton 140, 4, 50, 14
  CancelButton 140, 20, 50, 14
  PushButton 140, 36, 50, 14, "Push me"
  Picture 70, 20, 40, 40, "", 0, .Shown
  DropComboBox 4, 70, 60, 40, items(), .Typed
End Dialog
Dim v As D
items(0) = "a": items(1) = 2.5: others(1) = 7
Print "result", Dialog(v), v.Who
Function F(id As String, action As Integer, value As Integer) As Integer
)" + body +
         R"(
End Function
)";
}

TEST_P(Events, ReachTheDialogFunctionInOrder) {
  // Nothing is printed until action 1 has set the static variable, and action 4, the change of
  // focus, is left out. The result is True for ids other than OK, which keeps the dialog open
  // after Push me.
  const std::string body =
      "Static loaded\nIf action = 1 Then loaded = True\n"
      "If loaded And action < 4 Then Print id, action, value\n"
      "F = id <> \"OK\"";
  const std::string output = Show(WithFunction(body), [&] {
    Type(At(0), "hi");
    // The selection moves from entry 0 to entry 1, hence the value 1 in the line for Listed.
    SendMessageA(At(1), WM_KEYDOWN, VK_DOWN, 0);
    Press("Check");
    Press("Push me");
    // The message carries no control handle, yet the function is expected to get the id Cancel.
    SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    Press("OK");
  });
  // The first line begins with a blank because action 1 comes with an empty id. Each typed letter
  // is an event of its own, so Who appears twice.
  EXPECT_EQ(output,
            " 1 0\nWho 3 1\nWho 3 2\nListed 2 1\nTicked 2 1\nPush me 2 3\nCancel 2 2\nOK 2 1\n"
            "result -1 hi");
}

TEST_P(Events, FocusTellsWhichControlLostIt) {
  Show(WithFunction("If action = 4 Then Print id, value"), [&] {
    SetFocus(At(2));
    // The first move of the focus prints a line too. Clearing it leaves only the move from control
    // 2 to control 1.
    script.printed.clear();
    SetFocus(At(1));
    // The id names the control that gains the focus, and the value is the index of the one that
    // lost it.
    EXPECT_EQ(script.Output(), "Listed 2");
    PressKey(VK_ESCAPE);
  });
}

TEST_P(Events, TheFunctionMayComeFirstAndShowADialogOfItsOwn) {
  const char* const text = R"(Outer
Function Inside(id, action, value) As Integer
  If action = 1 Then Print DlgControlID("Deep"), DlgControlID("More")
End Function
Sub Outer
  Begin Dialog First 100, 50, "First", .Outside
    PushButton 4, 4, 50, 14, "More", .More
  End Dialog
  Dim v As First
  Print Dialog(v)
End Sub
Function Outside(id, action, value) As Integer
  If action <> 2 Then Exit Function
  Begin Dialog Nested 100, 50, "Nested", .Inside
    OKButton 4, 4, 50, 14, .Deep
  End Dialog
  Dim w As Nested
  Print Dialog(w), DlgControlID("Deep"), DlgControlID("More")
End Function
)";
  const std::string output = Show(text, [&] {
    // Registered before the press, because the function opens the nested dialog while it handles
    // More.
    OnNextDialog([](HWND nested) { Click(FindChild(nested, "OK")); });
    Press("More");
  });
  // Lookups go to the innermost open dialog. Inside finds Deep at 0 and no More. Once the nested
  // dialog has closed with -1, Outside finds no Deep and More at 0. The last line is the outer
  // dialog's own result, 1 for its first push button.
  EXPECT_EQ(output, "0 -1\n-1 -1 0\n1");
}

TEST_P(Events, AVetoOfOkKeepsTheDialogOpenWithTheFieldsWritten) {
  const char* const text = R"(Begin Dialog D 200, 100, "Veto", .F
  TextBox 4, 4, 60, 12, .Who
  TextBox 4, 20, 60, 12
  OKButton 140, 4, 50, 14
End Dialog
Dim v As D
Print Dialog(v), v.Who
Function F(id As String, action As Integer, value As Integer) As Integer
  Static vetoed
  If id <> "OK" Or action <> 2 Or vetoed Then Exit Function
  vetoed = True
  F = 1
  DlgFocus 1
  Print v.Who, "<" & DlgFocus() & ">"
End Function
)";
  // The first OK reaches the end of the function, which sets F to 1. The static variable then
  // makes the second call leave early with 0, and the dialog closes.
  const std::string output = Show(text, [&] {
    Type(At(0), "hi");
    Press("OK");
    EXPECT_TRUE(IsWindowVisible(window));
    Press("OK");
  });
  // The field already holds the typed text during the vetoed call. DlgFocus gives an empty id
  // there, as the control with index 1 has no field name.
  EXPECT_EQ(output, "hi <>\n-1 hi");
}

// Without a Cancel button, Escape comes from no control, and not from the one with index 2.
TEST_P(Events, EscapeWithoutACancelButtonNamesNoControl) {
  const char* const text = R"(Begin Dialog D 200, 100, "Escape", .F
  TextBox 4, 4, 60, 12, .Zero
  TextBox 4, 20, 60, 12, .One
  CheckBox 4, 36, 60, 12, "Two", .Two
  OKButton 140, 4, 50, 14
End Dialog
Dim v As D
Print Dialog(v)
Function F(id As String, action As Integer, value As Integer) As Integer
  If action = 2 Then Print "<" & id & ">", value
End Function
)";
  // The value 2 equals the index of the check box Two, so a lookup of the id by that number would
  // wrongly print its name. The final 0 is the result of a cancelled dialog.
  EXPECT_EQ(Show(text, [&] { PressKey(VK_ESCAPE); }), "<> 2\n0");
}

// An option button outside any group counts from the start of its own dialog, whatever the
// dialogs defined before it counted to.
TEST_P(Events, OptionButtonsOutsideAGroupNumberOnlyInTheirDialog) {
  const char* const text = R"(Begin Dialog Before 100, 80, "Before"
  OptionButton 4, 4, 60, 12, "Loose"
  OptionGroup .G
  OptionButton 4, 20, 60, 12, "Zero"
  OptionButton 4, 36, 60, 12, "One"
  OptionButton 4, 52, 60, 12, "Two"
End Dialog
Begin Dialog D 100, 80, "Options", .F
  OptionButton 4, 4, 60, 12, "A"
  OptionButton 4, 20, 60, 12, "B"
  OKButton 4, 36, 50, 14
End Dialog
Dim v As D
Dialog v
Function F(id As String, action As Integer, value As Integer) As Integer
  If action = 2 And id <> "OK" Then Print id, value
End Function
)";
  const std::string output = Show(text, [&] {
    Press("B");
    Press("A");
    Press("OK");
  });
  // The numbers start at 1 outside a group, and the captions serve as ids because these buttons
  // have no field.
  EXPECT_EQ(output, "B 2\nA 1");
}

TEST_P(Events, CancelCannotBeVetoed) {
  // The function returns 1 on each call, and Dialog still gives 0. The trailing blank comes before
  // v.Who, which stays empty.
  EXPECT_EQ(Show(WithFunction("F = 1"), [&] { Press("Cancel"); }), "result 0 ");
}

TEST_P(Events, AnErrorInTheFunctionClosesTheDialogAndEndsTheRun) {
  // Must be set before Show, which otherwise fails the test on a reported error.
  expectsError = true;
  EXPECT_EQ(Show(WithFunction("If action = 2 Then F = 1 / Len(\"\")"), [&] { Press("Check"); }),
            "");
  EXPECT_TRUE(FAILED(result));
  // The error passes through the dialog on its way out of the run and must reach the host only
  // once. The check also guards the reading of LastError below.
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_EQ(script.LastError().number, 11);
}

TEST_P(Events, EndInTheFunctionEndsTheRun) {
  // Not even the result line is printed. As expectsError stays false, Show also checks that End is
  // not reported as an error.
  EXPECT_EQ(Show(WithFunction("If action = 2 Then End"), [&] { Press("Check"); }), "");
  EXPECT_EQ(result, S_SCRIPT_END);
}

TEST_P(Events, TheCallersHandlerTakesAnErrorOfTheFunction) {
  expectsError = true;
  const std::string text =
      "On Error Resume Next\n" + WithFunction("If action = 2 Then F = 1 / Len(\"\")");
  // The handler belongs to the code that called Dialog. It skips the whole Print statement there,
  // so no result line precedes the number.
  EXPECT_EQ(Show(text + "Print Err.Number", [&] { Press("Check"); }), "11");
}

TEST_F(Breakpoints, InTheFunctionCloseTheDialogAndPause) {
  ASSERT_EQ(script.Compile(WithFunction("If action <> 2 Then Exit Function\nPrint id")), S_OK);
  ASSERT_EQ(talSetBreakpoint(script, 1, 17), S_OK);
  OnNextDialog([](HWND shown) { Click(FindChild(shown, "Check")); });
  int line = 0;
  // This call opens the dialog, and the click on Check brings the run to the breakpoint. The next
  // call goes on from there: the function prints its id, and Dialog gives 0 with no field written.
  EXPECT_EQ(talDebugGo(script, nullptr, &line), S_SCRIPT_PAUSED);
  EXPECT_EQ(line, 17);
  EXPECT_EQ(talDebugGo(script, nullptr, &line), S_OK);
  EXPECT_EQ(script.Output(), "Ticked\nresult 0 ");
}

TEST_P(Events, DlgBuiltinsWorkTheControls) {
  // The function acts only on Push me and returns 1 then, so the dialog stays open for the checks
  // that follow.
  const std::string body = R"(If id <> "Push me" Or action <> 2 Then Exit Function
  F = 1
  Print DlgControlID("ticked"), DlgControlID("nope"), DlgControlHWND(99), DlgControlHWND(Empty)
  Print DlgHWND() <> 0, DlgControlHWND(2) = DlgControlHWND("Ticked")
  toggled = DlgEnable("Who")
  Print toggled, DlgEnable("Who"), DlgEnable("OK", False), DlgEnable("nope", True)
  Print DlgVisible(2), DlgVisible("Listed", True)
  DlgText "Who", String(60000, "x") & String(10000, "y")
  DlgValue "Ticked", 1
  Print Len(DlgText("Who")), DlgValue("Ticked"), DlgValue("Who"), DlgText("nope", "back")
  Print DlgListBoxArray("Listed"), DlgText("Listed")
  walked = DlgListBoxArray("Listed", others)
  Print walked, DlgText("Listed")
  walked = DlgListBoxArray("Typed", items)
  Print walked, DlgListBoxArray("Typed"), DlgListBoxArray("Typed", 5)
  DlgFocus "Typed"
  Print DlgFocus()
  DlgSetPicture "Shown", ")" TALMIC_SOURCE_DIR R"(/examples/pizza.bmp"
  On Error Resume Next
  DlgSetPicture "Shown", "nowhere" & Chr(0)
  Print Err.Number)";
  Show(WithFunction(body), [&] {
    Press("Push me");
    // Ids ignore case. Without a state, DlgEnable and DlgVisible toggle: Who goes to 0 and back to
    // -1. The 70000 characters exceed what 16 bits can count. The list made from items holds 2
    // entries, since the empty third element is left out, but filling Typed reports all 3 elements
    // walked. The Long array lists its zeros too, hence 3. A number in place of an array gives 0.
    EXPECT_EQ(script.Output(),
              "2 -1 0 0\nTrue True\n0 -1 0 1\n0 1\n70000 1 0 back\n2 a\n3 7\n3 2 0\nTyped\n52");
    EXPECT_FALSE(IsWindowEnabled(At(3)) || IsWindowVisible(At(2)));
    // The later DlgSetPicture with a NUL in its name fails with 52 and leaves the earlier picture
    // in place.
    EXPECT_NE(SendMessageA(At(6), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // The script has disabled OK, so Cancel ends the dialog.
    Press("Cancel");
  });
}

TEST_P(Events, AListWithoutASelectionHasNoText) {
  const std::string body = "If action = 2 Then Print \"<\" & DlgText(1) & \">\", DlgValue(1)";
  Show(WithFunction(body), [&] {
    // A list box sends no notification for LB_SETCURSEL, so the press of OK is what calls the
    // function.
    SendMessageA(At(1), LB_SETCURSEL, -1, 0);
    Press("OK");
  });
  EXPECT_EQ(script.printed.at(0), "<> -1");
}

TEST(DlgBuiltins, FindNothingOutsideADialog) {
  // Each lookup has a neutral answer without a dialog: no window, index -1, value 0, empty id.
  // Only the missing argument below is an error.
  EXPECT_EQ(Printed("Print DlgHWND(), DlgControlID(\"a\"), DlgValue(0), DlgFocus() = \"\""),
            "0 -1 0 True");
  EXPECT_EQ(ErrorOf("Print DlgControlHWND()").number, 5);
}

TEST_P(Events, AFormShowsItselfAndCallsProceduresByName) {
  const char* const text = R"(VERSION 5.00
Begin VB.Form Form1
   Caption = "A form"
   BackColor = &H00FFFFFF&
   ClientHeight = 300
   Width = 4800
   Left = 100
   BeginProperty Font
      Name = "Arial"
      Size = 8.25
   EndProperty
   Begin VB.TextBox Name1
      Left = 1200
      Top = 600
      Width = 1800
      Height = 360
   End
   Begin VB.CommandButton Done
      Caption = "Done"
      Width = 900
      Height = 420
   End
End
Print "never"
Sub Form_Load
  Print "load", DlgControlID("Name1")
End Sub
Sub Name1_Change
  If DlgText("Name1") <> "" Then Print "change", DlgText("Name1")
End Sub
Function Done_Click As Integer
  Print "done", Form1.Name1
End Function
)";
  const std::string output = Show(text, [&] {
    EXPECT_EQ(WindowText(window), "A form");
    // Thirty units of the form make one dialog unit: 1200, 600, 1800 and 360 become 40, 20, 60 and
    // 12.
    EXPECT_TRUE(Occupies(At(4), 40, 20, 60, 12));
    Type(At(4), "x");
    Press("Done");
  });
  // The module's own Print "never" does not run. Done_Click sets no result, which lets the dialog
  // close, and Form1.Name1 already holds the typed text.
  EXPECT_EQ(output, "load 4\nchange x\ndone x");
}

// The example of the order of events in the guide to the language, and the lines that it promises.
std::pair<std::string, std::string> GuideExample() {
  std::ifstream page(TALMIC_SOURCE_DIR "/docs/language.md");
  std::string text, promised;
  for (std::string line; std::getline(page, line);) {
    // Prose is gathered like code and dropped at the next fence. The search therefore ends at the
    // fence that closes the example, provided that the name is not mentioned in the prose before
    // it.
    if (!line.starts_with("```")) {
      text += line + '\n';
      // Comment lines with three blanks after the quote are the promised output. They stay in the
      // script as well, where they do nothing.
      if (line.starts_with("'   ")) promised += line.substr(4) + '\n';
    } else if (text.find(".OnGreetingEvent") != text.npos) {
      break;
    } else {
      text.clear();
      promised.clear();
    }
  }
  return {text, promised};
}

TEST_P(Events, ComeInTheOrderThatTheGuideGives) {
  const auto [text, promised] = GuideExample();
  // Stops here if the page could not be opened or no longer marks its promised lines, as two empty
  // texts would prove nothing.
  ASSERT_FALSE(promised.empty());
  const std::string output = Show(text, [&] {
    Type(At(0), "Al");
    Press("Loud");
    Press("OK");
  });
  // Each promised line was stored with its line break, whereas the script's output ends without
  // one.
  EXPECT_EQ(output + '\n', promised);
}

// False runs the source and true the image. Breakpoints is not part of this, as its test drives
// the debugger itself.
INSTANTIATE_TEST_SUITE_P(, Events, testing::Bool(), SourceOrImage);

}  // namespace
}  // namespace talmic::test
