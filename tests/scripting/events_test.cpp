// Events of named items and of their sub-objects, through real connection points.

#include <thread>

#include "talmic.h"
#include "tests/scripting/event_source.h"
#include "tests/scripting/script_host.h"
#include "tests/support/desktop.h"

namespace talmic::test {
namespace {

// Click divides so that one handler can both succeed and fail: {12, 4} notes 3, while {1, 0}
// raises a division error. The text opens with a line break, so the first Sub stands on the second
// line of the parsed code.
constexpr wchar_t kHandlers[] =
    LR"(
Sub Btn_Click(ByVal x As Long, ByVal y As Long)
  Host.Note x / y
End Sub
Sub Btn_Press()
  Host.Act
  Host.Note "pressed"
End Sub
Sub Btn_Tick()
  Host.Note "own-tick"
End Sub
Sub Timer1_Tick()
  Host.Note "tick"
End Sub
)";

class Events : public testing::Test, protected ScriptHost {
 protected:
  void Connect(const std::vector<std::wstring>& classes = {L"Button"},
               const std::wstring& code = kHandlers) {
    button = MakeComObject<EventSource>(classes);
    // Set before the engine sees the item, because the button answers a property request with
    // whatever this holds at that moment.
    button->subObject = timer.Get();
    site->items[L"Btn"] = button->GetUnknown();
    Initialize();
    ASSERT_EQ(engine->AddNamedItem(L"Btn", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    ASSERT_EQ(Parse(code), S_OK);
    ASSERT_EQ(MoveTo(SCRIPTSTATE_CONNECTED), S_OK);
    // Drops what was noted while connecting, so that a test compares only the notes of its own
    // events.
    Notes();
  }

  // The engine has to close before the counts mean anything, as its sinks and items hold
  // references. The button goes before the timer is counted, because its subObject is a reference
  // to the timer.
  void TearDown() override {
    engine->Close();
    EXPECT_EQ(ReferenceCount(button->GetUnknown()), 1u);
    button.Reset();
    EXPECT_EQ(ReferenceCount(timer->GetUnknown()), 1u);
  }

  CComPtr2<EventSource> timer = MakeComObject<EventSource>(std::vector<std::wstring>{L"Timer"});
  CComPtr2<EventSource> button;
};

TEST_F(Events, ReachTheProceduresNamedAfterTheItemOrTheProperty) {
  Connect();
  EXPECT_EQ(button->Fire(L"Click", {12, 4}), S_OK);
  EXPECT_EQ(timer->Fire(L"Tick"), S_OK);
  // The button's class has this event but the script has no handler for it. The sink's own error
  // shows that it was reached, where an unknown event would give S_FALSE, and the site is not told
  // of any entry.
  EXPECT_EQ(button->Fire(L"Hover"), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Notes(), "enter 3 leave enter tick leave");
}

TEST_F(Events, ComeFromEveryClassOfAnObject) {
  Connect({L"Timer", L"Button"});
  button->Fire(L"Tick");
  button->Fire(L"Click", {2, 1});
  timer->Fire(L"Tick");
  EXPECT_EQ(Notes(), "enter own-tick leave enter 2 leave enter tick leave");
}

TEST_F(Events, DoNotComeFromAnObjectThatListsNoClass) {
  // Two classes are needed here: with one, IProvideMultipleClassInfo is hidden and listsClasses is
  // not consulted. The new timer must be in place before Connect hands it to the button.
  timer = MakeComObject<EventSource>(std::vector<std::wstring>{L"Timer", L"Button"});
  timer->listsClasses = false;
  Connect();
  EXPECT_EQ(timer->Fire(L"Tick"), S_FALSE);
}

TEST_F(Events, FollowTheScriptState) {
  Connect();
  MoveTo(SCRIPTSTATE_DISCONNECTED);
  // A disconnected engine leaves its sink attached: the sink answers S_OK but runs nothing, hence
  // no "enter" for this event in the notes below.
  EXPECT_EQ(timer->Fire(L"Tick"), S_OK);
  MoveTo(SCRIPTSTATE_CONNECTED);
  timer->Fire(L"Tick");
  EXPECT_EQ(Notes(), "disconnected connected enter tick leave");

  // Going back to the initialised state detaches the sinks, so the event finds none. The handler
  // parsed next is the one that runs after reconnecting.
  MoveTo(SCRIPTSTATE_INITIALIZED);
  EXPECT_EQ(timer->Fire(L"Tick"), S_FALSE);
  Parse(L"Sub Timer1_Tick()\nHost.Note \"anew\"\nEnd Sub");
  MoveTo(SCRIPTSTATE_CONNECTED);
  Notes();
  timer->Fire(L"Tick");
  EXPECT_EQ(Notes(), "enter anew leave");
}

TEST_F(Events, AFailingHandlerDisablesNeitherTheNextNorTheOneAroundIt) {
  Connect();
  // The same failing click is fired first on its own and then from inside Btn_Press. The second
  // time the inner handler reports its error and the outer one still goes on to note "pressed".
  // Each failure needs its own box answer, arranged beforehand.
  action = [&] { EXPECT_EQ(button->Fire(L"Click", {1, 0}), SCRIPT_E_REPORTED); };
  AnswerNextBox(IDOK);
  action();
  AnswerNextBox(IDOK);
  EXPECT_EQ(button->Fire(L"Press"), S_OK);
  EXPECT_EQ(Notes(), "enter error leave enter enter error leave pressed leave");
  for (const SeenError& error : site->errors) EXPECT_EQ(error.line, kStartLine + 2);
}

// An interrupted handler ends at its next instruction, and its source gets the code; the site is
// told of no error. Nothing runs afterwards until the engine is reset.
TEST_F(Events, AnInterruptEndsTheHandlerAndRefusesWhatFollows) {
  Connect();
  action = [&] {
    // The temporary thread is joined at the end of this statement, so the interrupt is already in
    // place when Host.Act returns, and "pressed" is not noted.
    std::jthread([&] {
      SCRIPTTHREADSTATE state;
      engine->GetScriptThreadState(SCRIPTTHREADID_BASE, &state);
      EXPECT_EQ(state, SCRIPTTHREADSTATE_RUNNING);
      EXPECT_EQ(engine->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), S_OK);
    });
  };
  EXPECT_EQ(button->Fire(L"Press"), E_ABORT);
  EXPECT_EQ(timer->Fire(L"Tick"), E_FAIL);
  EXPECT_EQ(Parse(L""), E_FAIL);
  EXPECT_EQ(Notes(), "enter leave enter leave");
  MoveTo(SCRIPTSTATE_INITIALIZED);
  EXPECT_EQ(Parse(L""), S_OK);
}

TEST_F(Events, AnotherThreadStopsAHandlerThatLoopsForever) {
  // The variable alternates between 1 and 0, so the loop can end neither by overflow nor by
  // itself.
  Connect({L"Button"}, L"Sub Btn_Press()\nDim n As Long\nHost.Act\nDo\nn = 1 - n\nLoop\nEnd Sub");
  constexpr HRESULT kStop = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201);
  const EXCEPINFO stop{.scode = kStop};
  // Declared outside the action so that Host.Act returns at once and the loop starts while the
  // thread sleeps. It is joined when the test ends.
  std::jthread interrupter;
  action = [&] {
    interrupter = std::jthread([&] {
      Sleep(100);  // so that the loop is under way
      EXPECT_EQ(engine->InterruptScriptThread(SCRIPTTHREADID_BASE, &stop, 0), S_OK);
    });
  };
  EXPECT_EQ(button->Fire(L"Press"), kStop);
  EXPECT_EQ(Notes(), "enter leave");
  EXPECT_TRUE(site->errors.empty());
}

TEST_F(Events, AHandlerMayCloseTheEngine) {
  Connect();
  action = [&] { engine->Close(); };
  EXPECT_EQ(button->Fire(L"Press"), S_OK);
  EXPECT_EQ(button->Fire(L"Press"), S_FALSE);
  // Closing steps down through the states while the handler is running. The handler still finishes
  // and notes "pressed", but the site hears no "leave". The sinks are gone by then, which is why
  // the second event gave S_FALSE.
  EXPECT_EQ(Notes(), "enter disconnected initialized closed pressed");
}

TEST_F(Events, ASourceMayCloseTheEngineAsItIsAdvised) {
  // The engine closes in the middle of its own move to the connected state. Connect still expects
  // S_OK from that move, and no sink may stay behind on the timer.
  timer->onConnecting = [&] { engine->Close(); };
  Connect();
  EXPECT_EQ(timer->Fire(L"Tick"), S_FALSE);
}

TEST_F(Events, AHandlerThatEndsTheScriptSaysSo) {
  Connect({L"Button"}, L"Sub Btn_Press()\nEnd\nEnd Sub");
  EXPECT_EQ(button->Fire(L"Press"), S_SCRIPT_END);
}

TEST_F(Events, GoOnAfterTheGlobalCodeHasStopped) {
  // The line break that opens kHandlers separates the Note statement from the first Sub.
  Connect({L"Button"}, L"Stop\nHost.Note 0" + std::wstring(kHandlers));
  EXPECT_EQ(timer->Fire(L"Tick"), S_OK);
  EXPECT_EQ(Notes(), "enter tick leave");
}

TEST_F(Events, ThatFireEachOtherWithoutEndRunOutOfStackSafely) {
  Connect();
  // Btn_Press calls Host.Act before its note, so each press starts another until the stack runs
  // out. One error is recorded for the whole chain, and the outermost call still succeeds.
  action = [&] { button->Fire(L"Press"); };
  AnswerNextBox(IDOK);
  EXPECT_EQ(button->Fire(L"Press"), S_OK);
  ASSERT_EQ(site->errors.size(), 1u);
  EXPECT_EQ(site->errors[0].code, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 28));
}

}  // namespace
}  // namespace talmic::test
