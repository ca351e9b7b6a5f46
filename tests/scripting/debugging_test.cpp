// The engine under a debugger: documents, breakpoints, steps and colours.

#include <deque>

#include "platform/bstr.h"
#include "scripting/source_code_block.h"
#include "talmic.h"
#include "tests/scripting/debug_application.h"
#include "tests/scripting/script_host.h"
#include "tests/support/desktop.h"

namespace talmic::test {
namespace {

constexpr wchar_t kThreeLines[] = L"Host.Note 1\nHost.Note 2\nHost.Note 3";

// Installs a Process Debug Manager for the time of a test. Each break is noted with its reason.
class Debugging : public testing::Test, protected ScriptHost {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoRegisterClassObject(CLSID_ProcessDebugManager, manager->GetUnknown(),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_registration),
              S_OK);
    application.onBreak = [this](BREAKREASON reason) {
      constexpr const char* kNames[] = {"step", "breakpoint", "block", "", "", "halt"};
      site->Note(kNames[reason]);
      application.SetBreakFlags(0);
      if (answers.empty()) return BREAKRESUMEACTION_CONTINUE;
      const BREAKRESUMEACTION answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }

  void TearDown() override {
    engine->Close();
    EXPECT_FALSE(application.HasEngine());
    for (const auto& node : application.nodes) EXPECT_FALSE(node->provider);
    EXPECT_EQ(CoRevokeClassObject(m_registration), S_OK);
    EXPECT_EQ(ReferenceCount(application.GetUnknown()), site->application ? 2u : 1u);
  }

  CComPtr2<IDebugDocumentText> Document() {
    CComPtr2<IDebugDocument> document;
    EXPECT_EQ(application.nodes.back()->provider->GetDocument(document.Put()), S_OK);
    return QueryAs<IDebugDocumentText>(document.Get());
  }

  // The document offers no code contexts, so this takes the first token of the line.
  CComPtr2<IDebugCodeContext> CodeAt(ULONG wanted) {
    CComPtr2<IUnknown> whole;
    QueryAs<ISourceCodeBlock>(Document().Get())->GetCompleteChunk(whole.Put());
    ISourceCodeBlockChunk::Position token;
    QueryAs<ISourceCodeBlockChunk>(whole.Get())->GetFirstToken(&token);
    for (ULONG line; (*token)->get_lineno(&line), line != wanted;) ++token;
    return QueryAs<IDebugCodeContext>(token->Get());
  }

  const CComPtr2<DebugManager> manager = MakeComObject<DebugManager>();
  DebugApplication& application = *manager->application;
  std::deque<BREAKRESUMEACTION> answers;

 private:
  DWORD m_registration;
};

TEST_F(Debugging, ATextAppearsAsADocument) {
  Initialize();
  ASSERT_EQ(Parse(L"a = 1\r\nb = 2"), S_OK);
  ASSERT_EQ(application.nodes.size(), 1u);
  EXPECT_EQ(application.nodes[0]->parent, application.root.Get());
  Bstr name;
  EXPECT_EQ(application.nodes[0]->provider->GetName(DOCUMENTNAMETYPE_TITLE, name.Put()), S_OK);
  EXPECT_EQ(name.View(), L"Talmic Script Block");

  const auto document = Document();
  ULONG first, second;
  document->GetSize(&first, &second);
  EXPECT_EQ(std::pair(first, second), std::pair(3ul, 12ul));
  document->GetPositionOfLine(1, &first);
  EXPECT_EQ(first, 7u);
  EXPECT_EQ(document->GetPositionOfLine(3, &first), E_FAIL);
  document->GetLineOfPosition(9, &first, &second);
  EXPECT_EQ(std::pair(first, second), std::pair(kStartLine + 2, 2ul));
  EXPECT_EQ(document->GetLineOfPosition(12, &first, &second), E_FAIL);

  wchar_t text[8]{};
  SOURCE_TEXT_ATTR attributes[8] = {9, 9, 9, 9, 9, 9};
  document->GetText(7, text, attributes, &first, std::size(text));
  EXPECT_EQ(std::wstring_view(text, first), L"b = 2");
  EXPECT_EQ(std::pair(+attributes[4], +attributes[5]), std::pair(0, 9));
  document->GetText(99, text, nullptr, &first, std::size(text));
  EXPECT_EQ(first, 0u);

  const auto code = CodeAt(2);
  CComPtr2<IDebugDocumentContext> context;
  code->GetDocumentContext(context.Put());
  document->GetPositionOfContext(context.Get(), &first, &second);
  EXPECT_EQ(std::pair(first, second), std::pair(7ul, 1ul));

  // What the debugger keeps does not lead to an engine that is gone.
  engine->Close();
  EXPECT_EQ(code->SetBreakPoint(BREAKPOINT_ENABLED), E_UNEXPECTED);
}

TEST_F(Debugging, BreaksStepsAndContinues) {
  const struct {
    std::deque<BREAKRESUMEACTION> answers;
    const char* notes;
  } kRuns[] = {
      {{}, "1 breakpoint 2 3"},
      {{BREAKRESUMEACTION_STEP_INTO, BREAKRESUMEACTION_STEP_OVER}, "1 breakpoint step 2 step 3"},
      {{BREAKRESUMEACTION_STEP_OUT}, "1 breakpoint 2 3"},
  };
  for (const auto& run : kRuns) {
    ScriptHost host;
    host.site->items[L"Host"] = &object;
    host.Initialize();
    host.Parse(kThreeLines);
    EXPECT_EQ(CodeAt(2)->SetBreakPoint(BREAKPOINT_ENABLED), S_OK);
    EXPECT_EQ(CodeAt(3)->SetBreakPoint(BREAKPOINT_ENABLED), S_OK);
    EXPECT_EQ(CodeAt(3)->SetBreakPoint(BREAKPOINT_DELETED), S_OK);
    answers = run.answers;
    host.MoveTo(SCRIPTSTATE_STARTED);
    EXPECT_EQ(Notes(), run.notes);
  }
}

TEST_F(Debugging, FollowsTheEngineThroughResets) {
  Initialize();
  MoveTo(SCRIPTSTATE_CONNECTED);
  site->onStateChange = [&](SCRIPTSTATE state) {
    if (state == SCRIPTSTATE_INITIALIZED && application.nodes.empty()) Parse(L"Host.Note 0");
  };
  MoveTo(SCRIPTSTATE_INITIALIZED);
  ASSERT_EQ(application.nodes.size(), 2u);
  EXPECT_FALSE(application.nodes[0]->provider);
  ULONG lines, characters;
  Document()->GetSize(&lines, &characters);
  EXPECT_EQ(characters, 11u) << "the text kept through the reset";
  MoveTo(SCRIPTSTATE_STARTED);

  MoveTo(SCRIPTSTATE_INITIALIZED);
  Parse(kThreeLines);
  EXPECT_EQ(CodeAt(2)->SetBreakPoint(BREAKPOINT_ENABLED), S_OK);
  Notes();
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "1 breakpoint 2 3 started");
}

TEST_F(Debugging, AnAbortEndsTheRunPastOnError) {
  Initialize();
  MoveTo(SCRIPTSTATE_STARTED);
  action = [&] { application.SetBreakFlags(APPBREAKFLAG_DEBUGGER_HALT); };
  answers = {BREAKRESUMEACTION_ABORT};
  EXPECT_EQ(Parse(L"On Error Resume Next\nHost.Act\nHost.Note 1"), SCRIPT_E_REPORTED);
  ASSERT_EQ(Notes(), "started halt error");
  EXPECT_NE(site->errors[0].description.find("The debugging session was terminated."),
            std::string::npos);
}

TEST_F(Debugging, ADebuggingHostShowsItsOwnDocuments) {
  site->application = &application;
  Initialize();
  Parse(L"Host.Note 1\nHost.Fail");
  EXPECT_TRUE(application.nodes.empty());
  const auto debug = QueryAs<IActiveScriptDebug32>(engine.Get());
  CComPtr2<IEnumDebugCodeContexts> contexts;
  EXPECT_EQ(debug->EnumCodeContextsOfPosition(kSourceContext, 0, 1, contexts.Put()), E_NOTIMPL);
  EXPECT_EQ(debug->EnumCodeContextsOfPosition(99, 0, 1, contexts.Put()), E_UNEXPECTED);

  application.SetBreakFlags(APPBREAKFLAG_DEBUGGER_BLOCK | APPBREAKFLAG_STEP);
  AnswerNextBox(IDOK);
  MoveTo(SCRIPTSTATE_STARTED);
  ASSERT_EQ(Notes(), "block 1 error started");
  EXPECT_EQ(site->errors[0].sourceContext, kSourceContext);
  EXPECT_EQ(site->errors[0].line, kStartLine + 1);
}

TEST_F(Debugging, ARefusedTextBecomesNoDocument) {
  Initialize();
  AnswerNextBox(IDOK);
  EXPECT_EQ(Parse(L"x = * 2"), SCRIPT_E_REPORTED);
  EXPECT_EQ(Parse(L"x = 2"), E_SCRIPT_LIMIT);
  EXPECT_TRUE(application.nodes.empty());
  MoveTo(SCRIPTSTATE_STARTED);
  MoveTo(SCRIPTSTATE_INITIALIZED);
  EXPECT_EQ(Parse(L"x = 2"), S_OK);
  EXPECT_EQ(application.nodes.size(), 1u);
}

TEST_F(Debugging, ADebuggingHostIsNotToldOfARefusedText) {
  site->application = &application;
  Initialize();
  AnswerNextBox(IDOK);
  EXPECT_EQ(Parse(L"x = * 2"), SCRIPT_E_REPORTED);
  CComPtr2<IEnumDebugCodeContexts> contexts;
  EXPECT_EQ(QueryAs<IActiveScriptDebug32>(engine.Get())
                ->EnumCodeContextsOfPosition(kSourceContext, 0, 1, contexts.Put()),
            E_UNEXPECTED);
}

TEST_F(Debugging, TheHostMayCloseTheEngineAtABreak) {
  Initialize();
  Parse(kThreeLines);
  application.onBreak = [&](BREAKREASON) {
    engine->Close();
    return BREAKRESUMEACTION_STEP_INTO;
  };
  CodeAt(2)->SetBreakPoint(BREAKPOINT_ENABLED);
  CodeAt(3)->SetBreakPoint(BREAKPOINT_ENABLED);
  MoveTo(SCRIPTSTATE_STARTED);
  EXPECT_EQ(Notes(), "1 closed 2 3");
}

TEST_F(Debugging, ColoursTextEvenBeforeInitNew) {
  const std::wstring code = L"Dim x As Long 'n\nx = \"If\"";
  std::vector<SOURCE_TEXT_ATTR> attributes(code.size() + 1, 9);
  ASSERT_EQ(QueryAs<IActiveScriptDebug32>(engine.Get())
                ->GetScriptTextAttributes(code.c_str(), code.size(), nullptr, 0, attributes.data()),
            S_OK);
  std::string digits;
  for (SOURCE_TEXT_ATTR attribute : attributes) digits += std::to_string(attribute);
  EXPECT_EQ(digits, "11100011011110220000000009");
}

}  // namespace
}  // namespace talmic::test
