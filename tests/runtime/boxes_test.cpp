// MsgBox and InputBox, shown and answered.

#include <gtest/gtest.h>

#include "resources/input_box_ids.h"
#include "tests/support/desktop.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

TEST(MsgBox, ShowsItsTextsAndButtonsAndGivesTheAnswer) {
  BoxText seen;
  AnswerNextBox(IDOK, &seen);
  Printed("MsgBox 6 * 7");
  EXPECT_EQ(seen.text, "42");
  EXPECT_EQ(seen.title, "Test");

  OnNextDialog([](HWND box) {
    EXPECT_EQ(WindowText(box), "Question");
    Click(GetDlgItem(box, IDNO));
  });
  EXPECT_EQ(Printed(R"(Print MsgBox("Sure?", 4, "Question"))"), "7");
}

TEST(InputBox, ShowsWhatItWasGivenAndGivesWhatWasTyped) {
  OnNextDialog([](HWND box) {
    RECT place;
    GetWindowRect(box, &place);
    EXPECT_EQ(std::pair(place.left, place.top), std::pair(30L, 40L));
    EXPECT_EQ(WindowText(box), "Survey");
    EXPECT_EQ(WindowText(GetDlgItem(box, IDC_INPUT_PROMPT)), "Who?");

    const HWND answer = GetDlgItem(box, IDC_INPUT_ANSWER);
    EXPECT_EQ(GetFocus(), answer);
    Type(answer, "Lady ");
    Click(GetDlgItem(box, IDOK));
  });
  EXPECT_EQ(Printed(R"(Print InputBox("Who?", "Survey", "Ada", 30, 40))"), "Lady Ada");
}

TEST(InputBox, IsNamedAfterTheScriptAndGivesNothingOnCancel) {
  OnNextDialog([](HWND box) {
    EXPECT_EQ(WindowText(box), "Test");
    Type(GetDlgItem(box, IDC_INPUT_ANSWER), "never mind");
    Click(GetDlgItem(box, IDCANCEL));
  });
  EXPECT_EQ(Printed(R"(Print Len(InputBox("Who?")))"), "0");
}

}  // namespace
}  // namespace talmic::test
