// What a dialog shows, and what it hands back to the script.

#include "tests/dialog/dialog_fixture.h"

namespace talmic::test {
namespace {

// Follows values from the script's record into the controls and back. Most tests build a
// definition with DialogOf or use kEveryField, let the user change controls inside Show, and
// compare the fields printed after the dialog has closed. The later tests cover styles, the font,
// limits and failures. Control indexes count the lines of the definition from 0, including
// OptionGroup and ButtonGroup, which show nothing themselves.
class Values : public SourceAndImage {};
using Templates = DialogTest;

// The title is script text, so a literal needs its own quotes and a bare name means a variable.
// The controls must end with a line break, because End Dialog follows directly.
std::string DialogOf(const std::string& controls, const std::string& title = "\"Title\"") {
  return "Begin Dialog D 200, 100, " + title + "\n" + controls + "End Dialog\nDim v As D\n";
}

// With the group lines counted, the list box has index 6, the drop-down list 7 and the combo box
// 8. The element items(6) is left empty on purpose: lists skip it, so eight has number 2 and not
// 3.
constexpr char kEveryField[] = R"(
Dim items(5 To 8) As String
Sub Main
  Begin Dialog D 10, 20, 200, 150, "Fields"
    TextBox 4, 4, 60, 12, .Who
    CheckBox 4, 20, 60, 12, "Check", .Ticked
    OptionGroup .Choice
    OptionButton 4, 36, 60, 12, "Zero"
    OptionButton 4, 52, 60, 12, "One"
    OptionButton 4, 68, 60, 12, "Two"
    ListBox 70, 4, 60, 40, items(), .Listed
    DropListBox 70, 50, 60, 40, items(), .Dropped
    ComboBox 70, 70, 60, 40, items, .Typed
    OKButton 140, 4, 50, 14
    CancelButton 140, 20, 50, 14
    ButtonGroup .Pressed
    PushButton 140, 36, 50, 14, "First"
    PushButton 140, 52, 50, 14, "Second"
  End Dialog
  Dim v As D
  items(5) = "five": items(7) = "seven": items(8) = "eight"
  v.Who = "Ann": v.Choice = 1: v.Dropped = 2: v.Typed = "own"
  Print Dialog(v), v.Who, v.Ticked, v.Choice, v.Listed, v.Dropped, v.Typed, v.Pressed
End Sub
)";

TEST_P(Values, GoInAndComeBackWithOk) {
  const std::string output = Show(kEveryField, [&] {
    EXPECT_EQ(WindowText(window), "Fields");
    EXPECT_TRUE(Occupies(At(1), 4, 20, 60, 12));
    EXPECT_EQ(SendMessageA(FindChild(window, "One"), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Four elements, of which the empty one is not listed.
    EXPECT_EQ(SendMessageA(At(6), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(WindowText(At(7)), "eight");
    EXPECT_EQ(WindowText(At(8)), "own");

    // Puts the caret behind Ann, so that the typed letter makes Anna.
    SendMessageA(At(0), EM_SETSEL, 3, 3);
    Type(At(0), "a");
    Press("Check");
    Press("Two");
    SendMessageA(At(6), LB_SETCURSEL, 1, 0);
    SendMessageA(At(8), CB_SETCURSEL, 0, 0);
    // No button is pressed here, and Return is expected to act as OK, with the result -1.
    PressKey(VK_RETURN);
  });
  // After the name come Ticked 1, Choice 2, Listed 1, Dropped 2, the text five picked in the combo
  // box, and Pressed 0.
  EXPECT_EQ(output, "-1 Anna 1 2 1 2 five 0");
}

TEST_P(Values, APushButtonAnswersWithItsNumber) {
  // Dialog counts push buttons from 1, and the field of the button group counts them from 0, so
  // Second gives 2 and 1.
  EXPECT_EQ(Show(kEveryField, [&] { Press("Second"); }), "2 Ann 0 1 0 2 own 1");
}

TEST_P(Values, CancelDropsWhatWasTyped) {
  const std::string output = Show(kEveryField, [&] {
    Type(At(0), "lost");
    Press("Cancel");
  });
  // Ticked was never assigned and prints as nothing, where closing with a button other than Cancel
  // writes 0. Hence the two blanks after Ann.
  EXPECT_EQ(output, "0 Ann  1 0 2 own 0");
}

TEST_P(Values, AControlWithoutAFieldBindsNothing) {
  const std::string text = DialogOf(
      "TextBox 4, 4, 60, 12, .Kept\nTextBox 4, 20, 60, 12\n"
      "CheckBox 4, 36, 60, 12, \"Loose\"\nOKButton 4, 52, 50, 14\n");
  const std::string output = Show(text + "v.Kept = \"kept\"\nDialog v\nPrint v.Kept", [&] {
    // The unbound text box starts empty, and what is typed there must not end up in the one field
    // that exists.
    EXPECT_EQ(WindowText(At(1)), "");
    Type(At(1), "other");
    Press("Loose");
    Press("OK");
  });
  EXPECT_EQ(output, "kept");
}

// The check box with index 233 has the identifier of a combo box's inner edit.
TEST_P(Values, TheLastOf255ControlsAreLikeTheFirst) {
  // One combo box, 232 labels, the check box, 20 labels and the button make 255 controls, the most
  // that a dialog may have. The check box follows 233 others and so has index 233.
  const std::string text = DialogOf(
      "ComboBox 4, 4, 60, 40, items(), .Typed\n" + Repeated("Text 0, 0, 1, 1, \"\"\n", 232) +
      "CheckBox 70, 4, 60, 12, \"Late\", .Late\n" + Repeated("Text 0, 0, 1, 1, \"\"\n", 20) +
      "OKButton 70, 20, 50, 14\n");
  const std::string output =
      Show("Dim items(0)\n" + text + "v.Late = 1\nDialog v\nPrint v.Late", [&] {
        // At looks only at the dialog's direct children, so it finds the check box and not the
        // edit inside the combo box. The box starts checked, and the press below turns the field
        // from 1 to 0.
        EXPECT_EQ(SendMessageA(At(233), BM_GETCHECK, 0, 0), BST_CHECKED);
        Press("Late");
        Press("OK");
      });
  EXPECT_EQ(output, "0");
}

// All variables of one dialog type are one record, and each declaration gives it new fields.
TEST_P(Values, TheLatestDeclarationHasTheFieldsThatTheDialogShows) {
  const std::string text = DialogOf("TextBox 4, 4, 60, 12, .Who\nOKButton 4, 20, 50, 14\n") +
                           "v.Who = \"first\"\nPrint v.Who\nDim w As D\nPrint IsEmpty(v.Who)\n"
                           "w.Who = \"second\"\nDialog v\nPrint v.Who, w.Who";
  // The dialog is given v but shows what was assigned through w, and the edited text comes back
  // through both names.
  const std::string output = Show(text, [&] {
    EXPECT_EQ(WindowText(At(0)), "second");
    SendMessageA(At(0), EM_SETSEL, 6, 6);
    Type(At(0), "!");
    Press("OK");
  });
  EXPECT_EQ(output, "first\nTrue\nsecond! second!");
}

TEST_P(Values, TextsGivenByNameShowTheVariable) {
  const std::string pictures = "Picture 4, 20, 40, 40, file, 0\nPicture 50, 20, 40, 40, cut, 0\n";
  // The variables get their values after the definition and before Dialog, so these must be read
  // when the dialog is shown. The button's caption comes from a parameter.
  const std::string text = "Dim heading\nAsk \"Go\"\nSub Ask(label)\n" +
                           DialogOf("PushButton 4, 4, 60, 14, label\n" + pictures, "heading") +
                           "heading = \"Late\"\nfile = \"" TALMIC_SOURCE_DIR
                           "/examples/pizza.bmp\"\ncut = file & Chr(0)\n"
                           "Dialog v\nEnd Sub";
  Show(text, [&] {
    EXPECT_EQ(WindowText(window), "Late");
    EXPECT_NE(SendMessageA(At(1), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // Cut at its NUL, the name would be the valid path of the other picture and would load.
    EXPECT_EQ(SendMessageA(At(2), STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "a name cut short";
    Press("Go");
  });
}

TEST_F(Templates, TakeStylesAndTheHostsFont) {
  talSetDialogFontA(script, 14, "Courier New");
  const std::string text = DialogOf(
      "TextBox 4, 4, 60, 12, .a\nTextBox 4, 20, 60, 12, .b, 1\nTextBox 4, 36, 60, 12, .c, 1, 32\n"
      "Text 4, 52, 60, 12, \"Label\"\nEdit 4, 68, 60, 12, \"Custom\"\n");
  Show(text + "Dialog v", [&] {
    const auto style = [&](int index) {
      // WS_TABSTOP lies just above the low 16 bits, which hold the styles of the control's own
      // class.
      return GetWindowLongA(At(index), GWL_STYLE) & (WS_TABSTOP | 0xFFFF);
    };
    EXPECT_EQ(style(0), WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_EQ(style(1), WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    // A style given as a number replaces the default one altogether: neither the tab stop nor the
    // multiline style remains.
    EXPECT_EQ(style(2), ES_PASSWORD);
    EXPECT_EQ(style(3), SS_LEFT);
    // A keyword that is no built-in control is taken as the name of a window class.
    EXPECT_EQ(WindowClass(At(4)), "Edit");
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Courier New");
    // The definition has no button, so the system menu's command closes the dialog.
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
}

TEST_F(Templates, TakeNoTextForANumber) {
  // In a dialog template, 0xFFFF at the start of a text announces a resource number. The caption
  // must still arrive as text, without that character. The wide call supplies the start of the
  // script, and Show adds the rest.
  talAppendTextW(script,
                 L"Begin Dialog D 99, 50, \"T\"\nPushButton 4, 4, 60, 14, \"\xFFFFStop\"\n");
  EXPECT_EQ(Show("End Dialog\nDim v As D\nPrint Dialog(v)",
                 [&] {
                   EXPECT_EQ(WindowText(At(0)), "Stop");
                   Click(At(0));
                 }),
            "1");
}

TEST(Definitions, GiveNoFieldToAButtonWithoutOne) {
  EXPECT_EQ(ErrorOf(DialogOf("OKButton 0, 0, 1, 1\n") + "Print v.OK").hresult,
            DISP_E_MEMBERNOTFOUND);
}

TEST(Definitions, StayWithinTheirLimits) {
  const std::string label = "Text 0, 0, 1, 1, \"" + std::string(200, 'x') + "\"\n";
  const std::string button = "OKButton 0, 0, 1, 1\n";
  EXPECT_NE(ErrorOf(DialogOf(Repeated(button, 256))).message.find("exceeds limit of 255"),
            std::string::npos);
  // Forty labels stay far below 255 controls, but their 8000 characters are too much. The single
  // title below exceeds the same kind of limit without a control.
  EXPECT_EQ(ErrorOf(DialogOf(Repeated(label, 40))).hresult, E_SCRIPT_LIMIT);
  EXPECT_EQ(ErrorOf(DialogOf("", '"' + std::string(9000, 'x') + '"')).hresult, E_SCRIPT_LIMIT);
}

TEST(Failures, AreErrorsAndNeverOk) {
  EXPECT_EQ(ErrorOf(DialogOf("NoSuchClass 4, 4, 60, 12\n") + "Print Dialog(v)").number, 17);
  const std::string checkBox = DialogOf("CheckBox 4, 4, 60, 12, \"Check\", .c\n");
  // The field takes the text without complaint. The error comes when the check box needs a number.
  EXPECT_EQ(ErrorOf(checkBox + "v.c = \"no number\"\nPrint Dialog(v)").number, 13);
  const std::string records = "Type T\ns As String\nEnd Type\nDim items(1) As T\n";
  EXPECT_EQ(ErrorOf(records + DialogOf("ListBox 4, 4, 60, 40, items(), .c\n") + "Dialog v").number,
            13);
}

INSTANTIATE_TEST_SUITE_P(, Values, testing::Bool(), SourceOrImage);

}  // namespace
}  // namespace talmic::test
