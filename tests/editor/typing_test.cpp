// The edit window under real key strokes and clicks: colours, case, undo, indents and popups.
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>
#include <tom.h>

#include "platform/com_ptr.h"
#include "tests/editor/edit_window.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

constexpr int kCallTipId = 1;
constexpr int kMemberListId = 2;

class Typing : public EditWindow {
 protected:
  std::string CallTip() {
    const HWND tip = GetDlgItem(edit, kCallTipId);
    // A tip that exists but is hidden counts as none.
    return tip && IsWindowVisible(tip) ? WindowText(tip) : "";
  }

  // Chooses by its letter from the menu that a right click opens.
  void ChooseFromContextMenu(int position, char letter) {
    const POINT corner = PointOf(position);
    // The click is only queued here, and TypeKeys adds the letter before it pumps. The menu runs a
    // loop of its own until something is chosen, so a letter queued after pumping the click would
    // come too late.
    QueueMouse(edit, {corner.x + 1, corner.y + 5}, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
    TypeKeys({&letter, 1});
  }

  HWND Tooltip() {
    HWND tip = nullptr;
    // Other tooltips may exist on the desktop; the search goes on from the last one found until
    // the frame owns it or none is left.
    do {
      tip = FindWindowExA(nullptr, tip, TOOLTIPS_CLASSA, nullptr);
    } while (tip && GetWindow(tip, GW_OWNER) != frame);
    return tip;
  }

  // What the tooltip would say with the mouse at the right edge of a character; empty for nothing.
  std::string HoverTip(int position) {
    const POINT next = PointOf(position + 1);
    // One pixel short of the next character, where rounding to the nearest gap would pick the
    // wrong one.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(next.x - 1, next.y + 5));
    char text[300] = "";
    TTTOOLINFOA tool{.cbSize = TTTOOLINFOA_V2_SIZE, .hwnd = edit, .uId = 1, .lpszText = text};
    SendMessageA(Tooltip(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool));
    // A tool with an empty rectangle covers no point, so nothing would be shown.
    return IsRectEmpty(&tool.rect) ? "" : text;
  }
};

TEST_F(Typing, ALineGetsItsColoursAndCaseWhenTheCaretLeavesIt) {
  TypeKeys("dim x ' dim");
  // The caret is still in the line, so it has no colours yet.
  EXPECT_EQ(Colors(1), "...........");
  TypeKeys("\rREDIM a(len(\"if\")): x.print\rrem if\r");
  // Only code is respelt: the words in the comment and the string stay as typed, and so does print
  // behind a dot. Len gets its capital but no keyword colour.
  EXPECT_EQ(Text(), "Dim x ' dim\nReDim a(Len(\"if\")): x.print\nRem if\n");
  EXPECT_EQ(Colors(1), "kkk...ccccc");
  EXPECT_EQ(Colors(2), "kkkkk......................");
  EXPECT_EQ(Colors(3), "cccccc");
}

TEST_F(Typing, EveryWayOffALineColoursIt) {
  const std::pair<std::function<void()>, const char*> ways[] = {
      {[&] { Press({VK_DOWN}); }, "Stop\nx"},
      {[&] { Press({VK_RIGHT}); }, "Stop\nx"},
      {[&] {
         Mouse(5, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
       },
       "Stop\nx"},
      {[&] {
         // This way off colours the line but leaves its spelling alone.
         Press({VK_CONTROL, VK_END});
       },
       "stop\nx"},
      {[&] { SetFocus(frame); }, "Stop\nx"},
  };
  for (const auto& [leave, text] : ways) {
    SetText("\nx");
    TypeKeys("stop");
    leave();
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(Colors(1), "kkkk") << text;
  }
}

TEST_F(Typing, LiveColouringFollowsEachKeyInTheHostsColours) {
  // Keywords take the second entry and comments the third. Green and blue are exchanged here, so
  // Colors gives "c" for a keyword and "k" for a comment.
  const COLORREF swapped[12] = {COLORREF(tomAutoColor), RGB(0, 0x80, 0), RGB(0, 0, 0xFF)};
  COLORREF before[8];
  // With a size of 0 the message changes nothing and returns the present colours, which are copied
  // before others are set.
  memcpy(before, reinterpret_cast<void*>(Send(EDM_SETCOLORS, 0, swapped)), sizeof before);
  Send(EDM_SETCOLORS, sizeof swapped, swapped);
  Send(EDM_SETLIVECOLORING, TRUE);
  TypeKeys("if '");
  // The caret hasn't left the line; live colouring doesn't wait for that.
  EXPECT_EQ(Colors(1), "cc.k");
  Send(EDM_SETCOLORS, sizeof before, before);
}

TEST_F(Typing, LongStringsAndCommentsAreNeverAltered) {
  // Puts the keywords more than a thousand characters into their string and comment, where they
  // would be respelt if the scan lost track of what it is in.
  const std::string filler(1100, 'x');
  const std::string text = "s = \"" + filler + " dim if\"\n' " + filler + " dim if\n";
  SetText(text);
  Send(EDM_COLORIZE, tomStory, kColorFixNames);
  EXPECT_EQ(Text(), text);
}

TEST_F(Typing, OneUndoTakesBackOneEditAndColouringIsNone) {
  int changes = 0;
  SetText("If a Then\n");
  // Setting the text may leave the flag set, and it must start clear to show that colouring
  // doesn't touch it.
  Send(EM_SETMODIFY, FALSE);
  onChange = [&] { ++changes; };
  Send(EDM_COLORIZE, tomLine, kColorTyping);
  Send(EDM_COLORIZE, tomStory, 0);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(Send(EM_GETMODIFY));
  EXPECT_FALSE(Send(EM_CANUNDO));
  onChange = nullptr;

  GoToLine(2);
  TypeKeys("dim x");
  Press({VK_UP});
  ASSERT_EQ(Text(), "If a Then\nDim x");
  // Respelling is an undo step of its own: the first undo brings back "dim x" as typed, the second
  // takes the typing out.
  Press({VK_CONTROL, 'Z'});
  EXPECT_EQ(Text(), "If a Then\ndim x");
  Press({VK_CONTROL, 'Z'});
  EXPECT_EQ(Text(), "If a Then\n");
  EXPECT_FALSE(Send(EM_CANUNDO));
  Send(EM_REDO);
  EXPECT_EQ(Text(), "If a Then\ndim x");
  EXPECT_EQ(Colors(2), "kkk..");
}

TEST_F(Typing, EnterKeepsTheIndentAndTabShiftsBlocks) {
  TypeKeys("\t a\rb");
  EXPECT_EQ(Text(), "\t a\n\t b");
  Press({VK_SHIFT, VK_RETURN});
  EXPECT_EQ(Text(), "\t a\n\t b\n\t ");
  // The line break and the indent that came with it go in one step.
  Press({VK_CONTROL, 'Z'});
  EXPECT_EQ(Text(), "\t a\n\t b");

  SetText("a\nbb\n c\nd");
  Send(EDM_BREAKPOINTOP, iopSet, 3);
  Select(3, 8);
  Press({VK_TAB});
  EXPECT_EQ(Text(), "a\n\tbb\n\t c\nd");
  EXPECT_EQ(Selection(), Range(2, 10));
  Press({VK_SHIFT, VK_TAB});
  // The second time only the blank before "c" is left to remove; "bb" has no indent and stays.
  Press({VK_SHIFT, VK_TAB});
  EXPECT_EQ(Text(), "a\nbb\nc\nd");
  Press({VK_CONTROL, 'Z'});
  Press({VK_CONTROL, 'Z'});
  EXPECT_EQ(Text(), "a\n\tbb\n\t c\nd");
  EXPECT_EQ(Breakpoints(), Lines{3});

  // Within a single line, Tab replaces the selected "bb" instead of shifting the line.
  Select(3, 5);
  Press({VK_TAB});
  EXPECT_EQ(Text(), "a\n\t\t\n\t c\nd");
}

TEST_F(Typing, TheClipboardCarriesPlainLinesAndAPasteIsOneEdit) {
  SetText("if\ndim x\n' ");
  Select(0, 8);
  Press({VK_CONTROL, 'X'});
  ASSERT_TRUE(OpenClipboard(frame));
  EXPECT_STREQ(static_cast<char*>(GlobalLock(GetClipboardData(CF_TEXT))), "if\r\ndim x");
  CloseClipboard();

  Press({VK_CONTROL, VK_END});
  Press({VK_CONTROL, 'V'});
  // The first pasted line joins the comment and keeps its case, while the second becomes code and
  // is respelt.
  EXPECT_EQ(Text(), "\n' if\nDim x");
  EXPECT_EQ(Colors(2) + Colors(3), "cccckkk..");
  Press({VK_CONTROL, 'Z'});
  EXPECT_EQ(Text(), "\n' ");
}

TEST_F(Typing, ACallShowsItsTipUntilItIsClosed) {
  TypeKeys("x = left(");
  EXPECT_TRUE(CallTip().starts_with("Left( ")) << CallTip();
  TypeKeys("mid(a, ");
  EXPECT_TRUE(CallTip().starts_with("Mid( ")) << CallTip();
  // Closes the inner call and then the outer one, so no tip is left.
  TypeKeys("1), 2)");
  EXPECT_EQ(CallTip(), "");

  // A statement without parentheses gets a tip too, once a blank follows its name.
  TypeKeys("\rmsgbox ");
  EXPECT_TRUE(CallTip().starts_with("MsgBox( ")) << CallTip();
  Press({VK_ESCAPE});
  EXPECT_EQ(CallTip(), "");
}

// Each case gives a line, the name that the tip must start with and the position of the name under
// which it stands. An empty name means no tip, as when the call is closed, the line has an error
// or the text is a comment.
TEST_F(Typing, TheTipIsOfTheCallThatTheLineEndsInAndStandsUnderItsName) {
  std::string longSum = "1";
  for (int terms = 1; terms < 100; ++terms) longSum += "+1";
  const struct {
    std::string line;
    std::string name;
    int offset;
  } cases[] = {
      {"x = Mid(1, ", "Mid", 4},
      {"x = Mid(Len(1, ", "Len", 8},
      {"x = Mid(Len(1), ", "Mid", 4},
      {"x = Mid(", "Mid", 4},
      {"x = Mid(a \\ b, ", "Mid", 4},
      {"x = Mid(\"Len(\", ", "Mid", 4},
      {"Kill x, ", "Kill", 0},
      {"obj.Mid 1, ", "Mid", 4},
      {"Len = obj.Mid(1, ", "Len", 0},  // the nearest plain name
      {"Mid(1, 2)"},
      {"x = Mid(1)"},
      {"x = = Mid("},
      {"' Mid("},
      {"Rem Mid("},
      {"x = Mid(" + longSum + ", "},  // more than a key stroke may cost
  };
  for (const auto& [line, name, offset] : cases) {
    SetText(line);
    Select(line.size(), line.size());
    Send(EDM_COLORIZE, tomLine, kColorTyping | kColorShowCallTip);
    // Without a tip, find gives npos and substr takes the whole empty string, which equals an
    // empty name.
    EXPECT_EQ(CallTip().substr(0, CallTip().find('(')), name) << line;
    if (name.empty()) continue;
    POINT corner{};
    MapWindowPoints(GetDlgItem(edit, kCallTipId), edit, &corner, 1);
    EXPECT_NEAR(corner.x, PointOf(offset).x, 2) << line;  // its border
  }
}

TEST_F(Typing, TheHostsTypeLibraryGivesTipsAndSpellings) {
  ICreateTypeLib2* library;
  ICreateTypeInfo* type;
  ASSERT_EQ(CreateTypeLib2(SYS_WIN32, L"unsaved.tlb", &library), S_OK);
  library->CreateTypeInfo(const_cast<wchar_t*>(L"Host"), TKIND_MODULE, &type);
  TYPEDESC text{.vt = VT_BSTR};
  // Types nest through lptdesc: c is a pointer to an array of strings, which the tip shows as "c()
  // As String".
  TYPEDESC array{.lptdesc = &text, .vt = VT_SAFEARRAY};
  // A VT_PTR parameter is passed by reference, so b and c have no ByVal in the tip, unlike a and
  // d.
  ELEMDESC parameters[] = {{{.vt = VT_I2}},
                           {{.lptdesc = &text, .vt = VT_PTR}},
                           {{.lptdesc = &array, .vt = VT_PTR}},
                           {{.vt = VT_VARIANT}}};
  // One optional parameter, counted from the end, puts d in brackets.
  FUNCDESC function{.memid = 1,
                    .lprgelemdescParam = parameters,
                    .funckind = FUNC_STATIC,
                    .invkind = INVOKE_FUNC,
                    .callconv = CC_STDCALL,
                    .cParams = 4,
                    .cParamsOpt = 1,
                    .elemdescFunc = {{.vt = VT_I4}}};
  // The function's own name comes first, so four parameters need five names.
  const wchar_t* names[] = {L"FooBar", L"a", L"b", L"c", L"d"};
  ASSERT_EQ(type->AddFuncDesc(0, &function), S_OK);
  type->SetFuncAndParamNames(0, const_cast<wchar_t**>(names), std::size(names));
  // The library is read through its other interface while it is still in memory; it is never
  // saved.
  const auto readable = QueryAs<ITypeLib>(library);
  type->Release();
  library->Release();

  EXPECT_EQ(Send(EDM_SETTYPELIB, 0), E_INVALIDARG);
  ASSERT_EQ(Send(EDM_SETTYPELIB, readable.Get()), S_OK);
  TypeKeys("foobar 1,");
  EXPECT_EQ(
      CallTip(),
      "FooBar( ByVal a As Integer, b As String, c() As String, [ByVal d As Variant] ) As Long");
  TypeKeys("\r");
  EXPECT_EQ(Text(), "FooBar 1,\n");
}

TEST_F(Typing, TheMemberListCompletesTheWordAtTheCaret) {
  SetText("x = l");
  ChooseFromContextMenu(5, 'h');
  ASSERT_TRUE(IsWindowVisible(GetDlgItem(edit, kMemberListId)));
  // The list follows the word as it changes, from "l" to "lex" and back to "le". Down and Up then
  // cancel out, and the parenthesis takes the chosen entry and is typed after it.
  TypeKeys("ex\b");
  Press({VK_DOWN});
  Press({VK_UP});
  TypeKeys("(");
  EXPECT_EQ(Text(), "x = Left(");
  // Choosing destroys the list rather than hiding it.
  EXPECT_FALSE(GetDlgItem(edit, kMemberListId));
}

TEST_F(Typing, TheMouseSelectsWordsAndItsMenuWorksOnThem) {
  SetText("one two   three\nfour\n");
  Mouse(5, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
  // The double click takes the word without the three blanks behind it.
  EXPECT_EQ(Selection(), Range(4, 7));
  ChooseFromContextMenu(5, 'c');
  // Position 16 is the start of "four"; the right click moves the caret there before the paste.
  ChooseFromContextMenu(16, 'p');
  EXPECT_EQ(Text(), "one two   three\ntwofour\n");
}

TEST_F(Typing, HoveringShowsAPrototypeOrAValue) {
  SetText("Dim my_total\nmy_total = Len(\"abc\") + 4\nPrint my_total\n");
  EXPECT_TRUE(HoverTip(25).starts_with("Len( ")) << HoverTip(25);
  EXPECT_EQ(HoverTip(14), "");
  // Moves the mouse without a button; the tooltip comes up after a delay, hence the wait.
  Mouse(25);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Tooltip()); }));

  Script script(0, edit);
  talAppendEditWindow(script, edit);
  ASSERT_EQ(talCompile(script), S_OK);
  Send(EDM_BREAKPOINTOP, iopSet, 3);
  ASSERT_EQ(talExecute(script), S_SCRIPT_PAUSED);
  EXPECT_EQ(HoverTip(14), "my_total = \"7\"");
  EXPECT_EQ(HoverTip(20), "my_total = \"7\"");
  EXPECT_EQ(HoverTip(41), "");
}

TEST_F(Typing, TheParentMayDestroyTheWindowInTheMiddleOfAnEdit) {
  SetText("\tdim x");
  Select(6, 6);
  // EN_CHANGE arrives while the window is still handling Enter, so the window is gone when its own
  // code resumes.
  onChange = [&] { DestroyWindow(edit); };
  Press({VK_RETURN});
  EXPECT_FALSE(IsWindow(edit));
}

}  // namespace
}  // namespace talmic::test
