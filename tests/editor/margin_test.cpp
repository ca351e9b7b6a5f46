// Bookmarks, breakpoints and the arrow, and the tie between an edit window and a context.
#include "tests/editor/edit_window.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

// Red is an enabled breakpoint, white a disabled one, cyan a bookmark and yellow the line where a
// run is paused.
constexpr COLORREF kRed = RGB(0x8F, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCyan = RGB(0, 0xFF, 0xFF);
constexpr COLORREF kYellow = RGB(0xFF, 0xFF, 0);

using Margin = EditWindow;

TEST_F(Margin, EachOperationShowsInTheMargin) {
  const COLORREF none = GetSysColor(COLOR_SCROLLBAR);
  // Each step starts from the state that the one before it left. Disabling creates a white mark
  // where there was none, and toggling turns a white mark red but takes a red one away.
  const std::pair<IndicatorOp, COLORREF> steps[] = {
      {iopClear, none},     {iopToggle, kRed}, {iopSet, kRed},       {iopDisable, kWhite},
      {iopDisable, kWhite}, {iopToggle, kRed}, {iopToggle, none},    {iopDisable, kWhite},
      {iopEnable, kRed},    {iopClear, none},  {iopDisable, kWhite}, {iopClear, none}};
  SetText("a\nb\nc");
  for (const auto& [op, color] : steps) {
    EXPECT_EQ(Send(EDM_BREAKPOINTOP, op, 2), 2);
    EXPECT_EQ(MarginColor(2), color) << op;
  }

  Send(EDM_BOOKMARKOP, iopSet, 1);
  Send(EDM_BOOKMARKOP, iopDisable, 3);
  EXPECT_EQ(MarginColor(1), kCyan);
  EXPECT_EQ(MarginColor(3), none);
  EXPECT_EQ(Bookmarks(), (Lines{1, 3}));
  Send(EDM_CLEARALLBOOKMARKS);
  EXPECT_EQ(MarginColor(1), none);

  // Two operations and two lines that are refused; the text has three lines, so 4 is one too many.
  for (const auto& [op, line] : {Range{3, 1}, {10, 1}, {iopSet, -1}, {iopSet, 4}}) {
    EXPECT_EQ(Send(EDM_BOOKMARKOP, op, line), E_INVALIDARG);
  }
  EXPECT_EQ(Send(EDM_ENUMBOOKMARKS, 0), E_INVALIDARG);
}

TEST_F(Margin, TheTextFillsTheRestOfAWindowThatHasGrown) {
  // Shrinking to nothing first means that the text area has to be worked out again from the new
  // size.
  MoveWindow(edit, 0, 0, 0, 0, FALSE);
  MoveWindow(edit, 0, 0, 700, 500, FALSE);
  RECT expected;
  GetClientRect(edit, &expected);
  expected.left = 19;
  RECT text;
  Send(EM_GETRECT, 0, &text);
  EXPECT_TRUE(EqualRect(&text, &expected)) << text.left << " to " << text.right;
}

TEST_F(Margin, NextAndPreviousGoRound) {
  SetText("1\n2\n3\n4\n5\n6\n7\n8");
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopGotoNext), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  Send(EDM_BOOKMARKOP, iopSet, 3);
  Send(EDM_BOOKMARKOP, iopDisable, 7);
  // A disabled bookmark counts as a stop. From 5 the next is 7, and from 7 the search goes round
  // to 3.
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopNext, 5), 7);
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopNext, 7), 3);
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopPrevious, 7), 3);
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopPrevious, 3), 7);
  // The plain operations only report a line; the Goto ones below also move the caret.
  EXPECT_EQ(Selection(), Range(0, 0));
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopGotoPrevious), 7);
  EXPECT_EQ(Selection(), Range(12, 12));

  // The caret is at the end of the selection that moved.
  Press({VK_SHIFT, VK_UP});
  Press({VK_SHIFT, VK_UP});
  // Without a line the operation takes the caret's: two up from 7 is 5.
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopToggle), 5);
  Select(0, 2);
  EXPECT_EQ(Send(EDM_BOOKMARKOP, iopToggle), 2);
}

TEST_F(Margin, MarksStayWithTheirLines) {
  const struct {
    Range selection;
    const char* keys;
    Lines after;
  } edits[] = {
      {{0, 0}, "\r", {3, 5}},      // above both
      {{2, 2}, "\r", {3, 5}},      // in front of a marked line
      {{3, 3}, "\r", {2, 5}},      // behind one
      {{2, 2}, "\b", {1, 3}},      // joining it to the line above
      {{0, 2}, "\b", {1, 3}},      // taking out a line like all the others
      {{4, 6}, "\b", {2, 3}},      // and one between the two
      {{3, 7}, "y", {2, 2}},       // both end up on one line
      {{3, 4}, "y", {2, 3}},       // the length stays as it was
      {{8, 8}, "a\rb\r", {2, 4}},  // below both
  };
  for (const auto& [selection, keys, after] : edits) {
    SetText("x\nx\nx\nx\nx");
    for (const int line : {2, 4}) {
      Send(EDM_BOOKMARKOP, iopSet, line);
      Send(EDM_BREAKPOINTOP, iopSet, line);
    }
    Select(selection.first, selection.second);
    TypeKeys(keys);
    EXPECT_EQ(Bookmarks(), after) << selection.first << keys;
    EXPECT_EQ(Breakpoints(), after);
    EXPECT_EQ(MarginColor(after[1]), kRed);
  }
}

TEST_F(Margin, ARunStopsAtActiveBreakpointsAndTheWindowIsReadOnlyMeanwhile) {
  const std::string text = "Print 1\n' no code\nPrint 2\nPrint 3\nPrint 4\nPrint 5\n";
  SetText(text);
  Send(EDM_BREAKPOINTOP, iopDisable, 1);
  for (const int line : {2, 3, 6}) Send(EDM_BREAKPOINTOP, iopSet, line);
  Script script(0, edit);
  // Shifts the script's lines against the window's, so a stop lands on the right line only if
  // lines are counted within the window's own piece.
  talAppendTextA(script, "Dim anEarlierPiece\n");
  ASSERT_EQ(talAppendEditWindow(script, edit), S_OK);
  ASSERT_EQ(talCompile(script), S_OK);

  ASSERT_EQ(talExecute(script), S_SCRIPT_PAUSED);
  EXPECT_EQ(script.Output(), "1");
  EXPECT_EQ(MarginColor(3), kYellow);
  EXPECT_EQ(Selection(), Range(18, 18));
  TypeKeys("x\r\b");
  Press({VK_CONTROL, 'V'});
  EXPECT_EQ(Text(), text);

  // A breakpoint set during a pause counts for the rest of the run.
  Send(EDM_BREAKPOINTOP, iopToggle, 5);
  ASSERT_EQ(talExecute(script), S_SCRIPT_PAUSED);
  EXPECT_EQ(MarginColor(3), kRed);
  EXPECT_EQ(MarginColor(5), kYellow);

  EXPECT_EQ(Send(EDM_CLEARALLBREAKPOINTS), S_OK);
  EXPECT_EQ(Breakpoints(), Lines{});
  EXPECT_EQ(talExecute(script), S_OK);
  script.Free();
  EXPECT_EQ(MarginColor(5), GetSysColor(COLOR_SCROLLBAR));
  TypeKeys("x");
  EXPECT_NE(Text(), text);
}

TEST_F(Margin, AnErrorSelectsItsText) {
  SetText("Print 1\nPrint 1 +* 2\n");
  Script script(0, edit);
  talAppendEditWindow(script, edit);
  EXPECT_TRUE(FAILED(talCompile(script)));
  // The second line starts at 8 and its asterisk is the tenth character, at 17.
  EXPECT_EQ(Selection(), Range(17, 18));
}

TEST_F(Margin, AStrangersWindowPassesForAnEditWindowButIsLeftAlone) {
  const auto create = [](const char* name) {
    const WNDCLASSA windowClass{.lpfnWndProc = DefWindowProcA, .lpszClassName = name};
    RegisterClassA(&windowClass);
    return CreateWindowA(name, "Print 1", WS_CHILD, 0, 0, 0, 0, GetActiveWindow(), 0, 0, 0);
  };
  EXPECT_TRUE(talIsEditWindow(edit));
  EXPECT_FALSE(talIsEditWindow(nullptr));
  EXPECT_FALSE(talIsEditWindow(create("TalmicEdit42x")));
  EXPECT_EQ(talInitTalmicEdit(1), E_INVALIDARG);

  const HWND stranger = create("ATL:1234");
  // Not an address: code that took the window for one of its own and followed this value would
  // crash.
  SetWindowLongPtrA(stranger, GWLP_USERDATA, 0x1234);
  EXPECT_TRUE(talIsEditWindow(stranger));
  Script script(0, stranger);
  ASSERT_EQ(talAppendEditWindow(script, stranger), S_OK);
  ASSERT_EQ(talCompile(script), S_OK);
  // Set through the script, since DefWindowProcA knows nothing of the margin's messages.
  ASSERT_EQ(talSetBreakpoint(script, TAL_EDIT_WINDOW_PIECE, 1), S_OK);
  EXPECT_EQ(talExecute(script), S_SCRIPT_PAUSED);
}

}  // namespace
}  // namespace talmic::test
