// Find, Replace and Go To Line.

#include "editor/window/edit_messages.h"
#include "tests/editor_app/editor_fixture.h"

namespace talmic::test {
namespace {

using Range = std::pair<int, int>;

// Reaches searching by two routes: queued keys that work the real dialogs, and Replace, which
// sends the frame the message such a dialog would send. Queued input is handled later, so its
// effects are awaited with EXPECT_SOON; a sent message is finished on return and can be checked at
// once.
class Find : public EditorTest {
 protected:
  // Asks what the Replace dialog would.
  void Replace(DWORD action, std::string what, std::string with) {
    // The strings are by-value parameters because FINDREPLACEA wants writable buffers; they and
    // the block outlive the synchronous SendMessageA. FR_MATCHCASE is not set here, so "A" also
    // finds "a".
    FINDREPLACEA block{
        .Flags = FR_DOWN | action, .lpstrFindWhat = what.data(), .lpstrReplaceWith = with.data()};
    SendMessageA(frame, RegisterWindowMessageA(FINDMSGSTRINGA), 0,
                 reinterpret_cast<LPARAM>(&block));
  }
};

std::string Repeated(const std::string& text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST_F(Find, TheDialogSearchesBothWaysAndF3GoesOnAfterIt) {
  OpenScript("cat Cat cat concat cat");
  QueueKeys({VK_CONTROL, 'F'});
  const HWND dialog = Dialog("Find");
  CheckDlgButton(dialog, chx1, BST_CHECKED);   // whole words
  CheckDlgButton(dialog, chx2, BST_CHECKED);   // match case
  CheckRadioButton(dialog, rad1, rad2, rad2);  // down
  QueueText("cat\r");
  EXPECT_SOON(Selection(), Range(0, 3));
  QueueText("\r");
  // "Cat" at 4 is passed over because of the case.
  EXPECT_SOON(Selection(), Range(8, 11));
  QueueText("\r");
  // The "cat" inside "concat" starts at 15 and is no whole word.
  EXPECT_SOON(Selection(), Range(19, 22));
  QueueText("\r");
  EXPECT_EQ(Answer(IDOK), "Text not found!");
  EXPECT_TRUE(GetMenuState(OpenMenu(1), IDM_REPLACE, 0) & MF_GRAYED);

  // Going up from the match at 19, the next whole word in the right case is the one at 8.
  CheckRadioButton(dialog, rad1, rad2, rad1);  // up
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_SOON(Selection(), Range(8, 11));
  Dismiss(dialog, IDCANCEL);
  // F3 keeps the direction and options after the dialog has gone, so it goes further up, to 0.
  QueueKeys({VK_F3});
  EXPECT_SOON(Selection(), Range(0, 3));
}

TEST_F(Find, ReplaceAllFromTheDialog) {
  OpenScript("x = x + 1");
  QueueKeys({VK_CONTROL, 'H'});
  const HWND dialog = Dialog("Replace");
  QueueText("x\txx");
  QueueKeys({VK_MENU, 'A'});
  // The new text contains the old one, so inserted text must not be searched again.
  EXPECT_SOON(Text(), "xx = xx + 1");
  Dismiss(dialog, IDCANCEL);
}

TEST_F(Find, OnlyOccurrencesAreReplaced) {
  const struct {
    const char* why;
    DWORD flags;
    Range selection;
    const char* text;
  } cases[] = {
      {"another selection only leads to the next", FR_REPLACE, {2, 3}, "a b a b a"},
      {"the selected occurrence", FR_REPLACE, {4, 5}, "a b <a> b a"},
      {"the last one is no failure", FR_REPLACE, {8, 9}, "a b a b <a>"},
      {"all from the caret on", FR_REPLACEALL, {1, 1}, "a b <a> b <a>"},
      {"a selection that only contains the text", FR_REPLACEALL, {0, 7}, "a b a b <a>"},
  };
  Open();
  // The occurrences start at 0, 4 and 8. The search starts at the end of the selection: from {1,
  // 1} it changes 4 and 8, from {0, 7} just 8.
  for (const auto& [why, action, selection, text] : cases) {
    SetWindowTextA(edit, "a b a b a");
    Select(selection.first, selection.second);
    Replace(action, "A", "<a>");
    EXPECT_EQ(Text(), text) << why;
  }
}

TEST_F(Find, MoreReplacementsThanCouldBeUndoneAreOneEditThatKeepsTheMarks) {
  const std::string script = Repeated("x = x + 1\n", 60);
  OpenScript(script);
  SendMessageA(edit, EDM_BREAKPOINTOP, iopSet, 30);
  Replace(FR_REPLACEALL, "x", "sum");
  EXPECT_EQ(Text(), Repeated("sum = sum + 1\n", 60));
  EXPECT_EQ(SendMessageA(edit, EDM_BREAKPOINTOP, iopNext, 1), 30);
  Run(IDM_UNDO);
  EXPECT_EQ(Text(), script);
}

TEST_F(Find, NothingIsReplacedWhenTheResultWouldNotFit) {
  OpenScript("a a a");
  // Three times "bbb" with two blanks makes 11 characters, over the limit of 8; with "bb" it makes
  // exactly 8, which still fits.
  SendMessageA(edit, EM_EXLIMITTEXT, 0, 8);
  Replace(FR_REPLACEALL, "a", "bbb");
  EXPECT_EQ(Text(), "a a a");
  Replace(FR_REPLACEALL, "a", "bb");
  EXPECT_EQ(Text(), "bb bb bb");
}

TEST_F(Find, APausedScriptIsNeitherReplacedInNorEditedFromTheMenu) {
  OpenScript("x = 1");
  // Gives Undo something it could take back; a working Undo would leave "x = 1".
  Type(edit, "x");
  ASSERT_EQ(Run(IDM_STEP_INTO), S_SCRIPT_PAUSED);
  Replace(FR_REPLACEALL, "x", "y");
  Run(IDM_UNDO);
  Select(0, 2);
  Run(IDM_DELETE);
  EXPECT_EQ(Text(), "xx = 1");
}

TEST_F(Find, GoToLineStaysWithinTheText) {
  OpenScript("a\nb\nc");
  // The lines start at 0, 2 and 4. Numbers outside 1 to 3 lead to the nearest line, so "99" gives
  // 4.
  for (const auto& [number, start] : {std::pair{"2", 2}, {"0", 0}, {"99", 4}, {"1", 0}}) {
    QueueKeys({VK_CONTROL, 'G'});
    const HWND dialog = Dialog("Go To Line");
    QueueText(number);
    // The digits must have arrived before OK is pressed.
    EXPECT_SOON(WindowText(GetDlgItem(dialog, IDC_LINE_NUMBER)), number);
    Dismiss(dialog, IDOK);
    EXPECT_EQ(Selection(), Range(start, start)) << number;
  }
}

}  // namespace
}  // namespace talmic::test
