// The engine as a host drives it: states, texts, named items, errors, threads and clones.

#include <objsafe.h>

#include <thread>

#include "talmic.h"
#include "tests/scripting/script_host.h"
#include "tests/support/desktop.h"

namespace talmic::test {
namespace {

class Engine : public testing::Test, protected ScriptHost {
 protected:
  void Start() {
    Initialize();
    ASSERT_EQ(MoveTo(SCRIPTSTATE_STARTED), S_OK);
    Notes();
  }
};

LONG CallWithLong(IDispatch& script, std::wstring procedure, LONG argument) {
  LPOLESTR name = procedure.data();
  DISPID id;
  EXPECT_EQ(script.GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  OwnedVariant value, result;
  value.vt = VT_I4;
  value.lVal = argument;
  DISPPARAMS params{&value, nullptr, 1, 0};
  EXPECT_EQ(script.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            S_OK);
  return result.lVal;
}

TEST_F(Engine, GoesThroughEveryState) {
  Initialize();
  ASSERT_EQ(Parse(L"Host.Note \"ran\""), S_OK);

  const struct {
    SCRIPTSTATE state;
    HRESULT answer;
    const char* notes;
  } kSteps[] = {
      {SCRIPTSTATE_INITIALIZED, S_OK, ""},
      {SCRIPTSTATE_UNINITIALIZED, E_INVALIDARG, ""},
      {static_cast<SCRIPTSTATE>(6), E_INVALIDARG, ""},
      {SCRIPTSTATE_STARTED, S_OK, "ran started"},
      {SCRIPTSTATE_DISCONNECTED, E_UNEXPECTED, ""},
      {SCRIPTSTATE_CONNECTED, S_OK, "connected"},
      {SCRIPTSTATE_DISCONNECTED, S_OK, "disconnected"},
      {SCRIPTSTATE_CONNECTED, S_OK, "connected"},
      {SCRIPTSTATE_STARTED, S_OK, "disconnected initialized started"},
      {SCRIPTSTATE_INITIALIZED, S_OK, "initialized"},
      {SCRIPTSTATE_CONNECTED, S_OK, "connected"},
      {SCRIPTSTATE_CLOSED, S_OK, "disconnected initialized closed"},
      {SCRIPTSTATE_CLOSED, S_OK, ""},
      {SCRIPTSTATE_STARTED, E_INVALIDARG, ""},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(&step - kSteps);
    EXPECT_EQ(MoveTo(step.state), step.answer);
    EXPECT_EQ(Notes(), step.notes);
  }
  EXPECT_EQ(Parse(L""), E_UNEXPECTED);
}

TEST_F(Engine, BindsItemsThatCameBeforeTheSiteOrBeforeInitNew) {
  site->items[L"Late"] = &object;
  EXPECT_EQ(engine->AddNamedItem(L"Host", SCRIPTITEM_ISVISIBLE), S_OK);
  EXPECT_EQ(engine->SetScriptSite(site.Get()), S_OK);
  EXPECT_EQ(engine->SetScriptSite(site.Get()), E_UNEXPECTED);
  EXPECT_EQ(engine->AddNamedItem(L"Late", SCRIPTITEM_ISVISIBLE), S_OK);
  EXPECT_EQ(engine->AddNamedItem(L"Late", SCRIPTITEM_ISVISIBLE), S_OK);
  EXPECT_EQ(engine->AddNamedItem(L"Late", SCRIPTITEM_ISSOURCE), E_INVALIDARG);
  EXPECT_EQ(Parse(L"Host.Note 0"), E_UNEXPECTED);
  EXPECT_EQ(parser->InitNew(), S_OK);
  EXPECT_EQ(parser->InitNew(), E_UNEXPECTED);

  // Asking for a result runs the text at once, though there is none.
  OwnedVariant result;
  EXPECT_EQ(Parse(L"Host.Note 1\nLate.Note 2", 0, &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(Notes(), "initialized 1 2");
}

TEST_F(Engine, TheLastItemIsTheDefaultObjectUnlessItIsASecondWithGlobalMembers) {
  TestObject first, second;
  site->items[L"First"] = &first;
  site->items[L"Second"] = &second;
  Start();
  engine->AddNamedItem(L"First", SCRIPTITEM_GLOBALMEMBERS);
  engine->AddNamedItem(L"Second", SCRIPTITEM_GLOBALMEMBERS);
  EXPECT_EQ(Parse(L"Host.Note Echo(5)"), S_OK);
  EXPECT_EQ(Notes(), "5");
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
  engine->Close();
}

TEST_F(Engine, TakesOneTextUntilItIsReset) {
  Start();
  EXPECT_EQ(Parse(L"Host.Note 1\nEnd"), S_OK);
  EXPECT_EQ(Parse(L"Host.Note 2"), E_SCRIPT_LIMIT);
  MoveTo(SCRIPTSTATE_INITIALIZED);
  EXPECT_EQ(Parse(L"Host.Note 3"), S_OK);
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "1 initialized 3 started");
}

TEST_F(Engine, ATextQueuedThroughAResetIsCompiledAgain) {
  Initialize();
  MoveTo(SCRIPTSTATE_CONNECTED);
  site->onStateChange = [&](SCRIPTSTATE state) {
    if (state != SCRIPTSTATE_INITIALIZED) return;
    EXPECT_EQ(Parse(L"Host.Note \"kept\""), S_OK);
  };
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "connected disconnected initialized kept started");
}

// Unlike talExecute, the engine runs no procedure of its own accord, not even one that comes first.
TEST_F(Engine, RunsTheGlobalCodeAndNoProcedure) {
  Start();
  EXPECT_EQ(Parse(L"Sub Main\nHost.Note \"main\"\nEnd Sub"), S_OK);
  EXPECT_EQ(Notes(), "");
}

TEST_F(Engine, AResetDropsEvenPersistentTextsAndACloneHasNone) {
  Initialize();
  const std::wstring code = L"Function Twice(n)\nTwice = 2 * n\nEnd Function\nHost.Note \"ran\"";
  ASSERT_EQ(Parse(code, SCRIPTTEXT_ISPERSISTENT), S_OK);
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "ran started");

  CComPtr2<IDispatch> script;
  CComPtr2<IActiveScript> copy;
  ASSERT_EQ(engine->Clone(copy.Put()), S_OK);
  EXPECT_EQ(copy->GetScriptDispatch(nullptr, script.Put()), E_SCRIPT_WRONG_STATE);
  copy->Close();

  MoveTo(SCRIPTSTATE_INITIALIZED);
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "initialized started");
  EXPECT_EQ(engine->GetScriptDispatch(nullptr, script.Put()), E_SCRIPT_WRONG_STATE);
}

TEST_F(Engine, RefusesScriptletsAndExpressionsWithoutUsingUpItsText) {
  Start();
  engine->AddNamedItem(L"Source", SCRIPTITEM_ISSOURCE);
  const auto addScriptlet = [&](const wchar_t* item) {
    return parser->AddScriptlet(nullptr, L"Host.Note 0", item, nullptr, L"Click", nullptr, 0, 0, 0,
                                nullptr, nullptr);
  };
  EXPECT_EQ(addScriptlet(L"Source"), E_NOTIMPL);
  EXPECT_EQ(addScriptlet(L"Host"), E_INVALIDARG);
  EXPECT_EQ(Parse(L"1 + 1", SCRIPTTEXT_ISEXPRESSION), E_NOTIMPL);
  EXPECT_EQ(Parse(L"1 + 1", SCRIPTTEXT_ISEXPRESSION | SCRIPTTEXT_ISPERSISTENT), E_INVALIDARG);
  EXPECT_EQ(Parse(L"Host.Note 1"), S_OK);
  EXPECT_EQ(Notes(), "1");
}

TEST_F(Engine, ItsDispatchCallsProceduresEvenAfterClose) {
  Start();
  CComPtr2<IDispatch> script;
  EXPECT_EQ(engine->GetScriptDispatch(nullptr, script.Put()), E_SCRIPT_WRONG_STATE);
  ASSERT_EQ(Parse(L"Function Twice(ByVal n As Long) As Long\nTwice = n * 2\nEnd Function"), S_OK);
  EXPECT_EQ(engine->GetScriptDispatch(L"Host", script.Put()), E_INVALIDARG);
  ASSERT_EQ(engine->GetScriptDispatch(L"", script.Put()), S_OK);
  EXPECT_EQ(CallWithLong(*script, L"twice", 21), 42);
  engine->Close();
  EXPECT_EQ(CallWithLong(*script, L"Twice", 4), 8);
}

TEST_F(Engine, ACompileErrorReachesTheSiteAndNothingRuns) {
  Initialize();
  AnswerNextBox(IDOK);
  EXPECT_EQ(Parse(L"Host.Note 1\nx = * 2"), SCRIPT_E_REPORTED);
  MoveTo(SCRIPTSTATE_STARTED);
  ASSERT_EQ(Notes(), "error started");
  const SeenError& error = site->errors[0];
  EXPECT_EQ(error.code, E_SCRIPT_SYNTAX);
  EXPECT_NE(error.description.find("Syntax"), std::string::npos) << error.description;
  EXPECT_EQ(error.sourceContext, kSourceContext);
  EXPECT_EQ(error.line, kStartLine + 1);
  EXPECT_EQ(error.character, 4);
}

TEST_F(Engine, ARunTimeErrorReachesTheSiteOnceAfterTheBox) {
  Start();
  BoxText box;
  AnswerNextBox(IDOK, &box);
  EXPECT_EQ(Parse(L"Host.Note 1\n\nx = 1 / Len(\"\")\nHost.Note 2"), SCRIPT_E_REPORTED);
  ASSERT_EQ(Notes(), "1 error");
  const SeenError& error = site->errors[0];
  EXPECT_EQ(box.title, "Talmic");
  EXPECT_EQ(error.description, box.text);
  EXPECT_EQ(error.description, "Error on line: 3 - Division by zero");
  EXPECT_EQ(error.code, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 11));
  EXPECT_EQ(error.line, kStartLine + 2);
  EXPECT_EQ(error.character, -1);
}

TEST_F(Engine, AnObjectsOwnErrorCodeReachesTheSiteWhole) {
  Start();
  AnswerNextBox(IDOK);
  EXPECT_EQ(Parse(L"Err.Raise -2147220991"), SCRIPT_E_REPORTED);
  ASSERT_EQ(Notes(), "error");
  EXPECT_EQ(site->errors[0].code, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201));
}

// Only S_OK says that the site has seen to the error; a refused text stays out of the queue.
TEST_F(Engine, TheSitesOtherAnswersToAnErrorGoBackToTheCaller) {
  const struct {
    HRESULT answer;
    const wchar_t* code;
    const char* notes;
  } kCases[] = {
      {S_FALSE, L"Host.Note 1\nx = * 2", "error"},
      {S_FALSE, L"Host.Note 1\nx = 1 / Len(\"\")\nHost.Note 2", "1 error"},
      {E_ABORT, L"Host.Note 1\nx = 1 / Len(\"\")\nHost.Note 2", "1 error"},
  };
  for (const auto& step : kCases) {
    SCOPED_TRACE(&step - kCases);
    ScriptHost host;
    host.Initialize();
    ASSERT_EQ(host.MoveTo(SCRIPTSTATE_STARTED), S_OK);
    host.Notes();
    host.site->errorAnswer = step.answer;
    AnswerNextBox(IDOK);
    EXPECT_EQ(host.Parse(step.code), step.answer);
    EXPECT_EQ(host.Notes(), step.notes);
    host.MoveTo(SCRIPTSTATE_INITIALIZED);
    host.MoveTo(SCRIPTSTATE_STARTED);
    EXPECT_EQ(host.Notes(), "initialized started");
  }
}

TEST_F(Engine, AnItemMayBeAddedWhileTheScriptRuns) {
  site->items[L"Late"] = site->items[L"Unused"] = &object;
  Start();
  action = [&] {
    engine->AddNamedItem(L"Unused", SCRIPTITEM_ISVISIBLE);
    engine->AddNamedItem(L"Late", SCRIPTITEM_ISVISIBLE);
  };
  EXPECT_EQ(Parse(L"Dim Late As Object\nn = 4\nHost.Act\nLate.Note n"), S_OK);
  EXPECT_EQ(Notes(), "4");
}

TEST_F(Engine, TheSiteMayReleaseItAsItCloses) {
  Start();
  site->onStateChange = [&](SCRIPTSTATE) {
    engine.Reset();
    parser.Reset();
  };
  EXPECT_EQ(engine->Close(), S_OK);
}

TEST_F(Engine, AScriptOutlivesBeingClosedAndReleasedFromInside) {
  Initialize();
  Parse(L"s = \"af\"\nHost.Act\nHost.Note s & \"ter\"");
  action = [&] {
    engine->Close();
    engine.Reset();
    parser.Reset();
  };
  EXPECT_EQ(MoveTo(SCRIPTSTATE_STARTED), S_OK);
  EXPECT_EQ(Notes(), "closed after");
}

TEST_F(Engine, AScriptOutlivesAResetFromInside) {
  Start();
  action = [&] { MoveTo(SCRIPTSTATE_INITIALIZED); };
  EXPECT_EQ(Parse(L"s = \"af\"\nHost.Act\nHost.Note s & \"ter\""), S_OK);
  EXPECT_EQ(Notes(), "initialized after");
}

TEST_F(Engine, BelongsToItsBaseThreadUntilAnotherResetsIt) {
  Start();
  const DWORD base = GetCurrentThreadId();
  std::jthread([&] {
    SCRIPTTHREADID id;
    SCRIPTTHREADSTATE state;
    CComPtr2<IDispatch> script;
    EXPECT_EQ(Parse(L"Host.Note 1"), E_UNEXPECTED);
    EXPECT_EQ(engine->AddNamedItem(L"Other", 0), E_UNEXPECTED);
    EXPECT_EQ(engine->GetScriptDispatch(nullptr, script.Put()), E_UNEXPECTED);
    EXPECT_EQ(engine->GetCurrentScriptThreadID(&id), E_UNEXPECTED);
    EXPECT_EQ(MoveTo(SCRIPTSTATE_CONNECTED), E_UNEXPECTED);
    EXPECT_EQ(engine->GetScriptThreadID(base, &id), S_OK);
    EXPECT_EQ(engine->GetScriptThreadState(SCRIPTTHREADID_BASE, &state), S_OK);
    EXPECT_EQ(engine->GetScriptThreadState(SCRIPTTHREADID_CURRENT, &state), E_INVALIDARG);
    EXPECT_EQ(engine->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), E_INVALIDARG);

    EXPECT_EQ(MoveTo(SCRIPTSTATE_INITIALIZED), S_OK);
    EXPECT_EQ(Parse(L"Host.Note 2"), S_OK);
    EXPECT_EQ(MoveTo(SCRIPTSTATE_STARTED), S_OK);
  }).join();
  EXPECT_EQ(Parse(L""), E_UNEXPECTED);
  EXPECT_EQ(Notes(), "initialized 2 started");
}

TEST_F(Engine, RunsNoScriptOffItsBaseThread) {
  Initialize();
  ASSERT_EQ(Parse(L"Host.Note 1"), S_OK);
  std::jthread([&] {
    EXPECT_EQ(MoveTo(SCRIPTSTATE_STARTED), E_UNEXPECTED);
    EXPECT_EQ(MoveTo(SCRIPTSTATE_CONNECTED), E_UNEXPECTED);
  }).join();
  EXPECT_EQ(Notes(), "");
  EXPECT_EQ(MoveTo(SCRIPTSTATE_CONNECTED), S_OK);
  EXPECT_EQ(MoveTo(SCRIPTSTATE_DISCONNECTED), S_OK);
  EXPECT_EQ(Notes(), "1 connected disconnected");

  SCRIPTSTATE state;
  std::jthread([&] { EXPECT_EQ(MoveTo(SCRIPTSTATE_CONNECTED), E_UNEXPECTED); }).join();
  EXPECT_EQ(engine->GetScriptState(&state), S_OK);
  EXPECT_EQ(state, SCRIPTSTATE_DISCONNECTED);
  EXPECT_EQ(Notes(), "");
}

// The text that runs answers what the other thread gave, or E_ABORT, and the site is told of no
// error. Texts are refused until a reset.
TEST_F(Engine, AnotherThreadStopsGlobalCodeThatLoopsForever) {
  constexpr HRESULT kStop = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201);
  const EXCEPINFO stop{.scode = kStop};
  const struct {
    SCRIPTTHREADID thread;
    const EXCEPINFO* information;
    HRESULT answer;
  } kCases[] = {
      {SCRIPTTHREADID_ALL, nullptr, E_ABORT},
      {SCRIPTTHREADID_BASE, &stop, kStop},
      {GetCurrentThreadId(), nullptr, E_ABORT},
  };
  Start();
  for (const auto& test : kCases) {
    std::jthread interrupter;
    action = [&] {
      interrupter = std::jthread([&] {
        EXPECT_EQ(engine->InterruptScriptThread(SCRIPTTHREADID_CURRENT, nullptr, 0), E_INVALIDARG);
        Sleep(100);  // so that the loop is under way
        EXPECT_EQ(engine->InterruptScriptThread(test.thread, test.information, 0), S_OK);
      });
    };
    EXPECT_EQ(Parse(L"Dim n As Long\nHost.Act\nDo\nn = 1 - n\nLoop\nHost.Note \"went on\""),
              test.answer);
    interrupter.join();
    EXPECT_EQ(Parse(L"Host.Note 1"), E_FAIL);
    EXPECT_EQ(Notes(), "");
    EXPECT_TRUE(site->errors.empty());
    EXPECT_EQ(MoveTo(SCRIPTSTATE_INITIALIZED), S_OK);
    EXPECT_EQ(MoveTo(SCRIPTSTATE_STARTED), S_OK);
    Notes();
  }
  EXPECT_EQ(Parse(L"Host.Note 1"), S_OK);
  EXPECT_EQ(Notes(), "1");
  EXPECT_EQ(engine->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), E_INVALIDARG);
}

TEST_F(Engine, ACloneHasThePersistentItemsAndRunsByItself) {
  Start();
  engine->AddNamedItem(L"Passing", SCRIPTITEM_ISSOURCE);
  CComPtr2<IActiveScript> copy;
  ASSERT_EQ(engine->Clone(copy.Put()), S_OK);

  ScriptHost other(copy);
  EXPECT_EQ(copy->SetScriptSite(other.site.Get()), S_OK);
  EXPECT_EQ(copy->AddNamedItem(L"Passing", SCRIPTITEM_NOCODE), S_OK);
  other.MoveTo(SCRIPTSTATE_STARTED);

  // The clone runs, and fails, in the middle of the first engine's script.
  action = [&] { EXPECT_EQ(other.Parse(L"Host.Note 2\nHost.Fail"), SCRIPT_E_REPORTED); };
  AnswerNextBox(IDOK);
  EXPECT_EQ(Parse(L"Host.Act\nHost.Note 1"), S_OK);
  EXPECT_EQ(Notes(), "1");
  ASSERT_EQ(other.Notes(), "initialized started 2 error");
  EXPECT_EQ(other.site->errors[0].code, TestObject::kFailure);
  EXPECT_EQ(other.site->errors[0].line, 0u);
}

TEST_F(Engine, DoesNotClaimToBeSafe) {
  const auto safety = QueryAs<IObjectSafety>(engine.Get(), IID_IObjectSafety);
  const DWORD untrusted = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IActiveScript, untrusted, untrusted), E_FAIL);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IActiveScript, untrusted, 0), S_OK);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, untrusted, untrusted), E_NOINTERFACE);
  DWORD supported = 1, enabled = 1;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IActiveScriptParse, &supported, &enabled), S_OK);
  EXPECT_EQ(supported | enabled, 0u);
}

}  // namespace
}  // namespace talmic::test
