// Showing texts to the debugger, breaking into it, and colouring for it.

#include "scripting/debug/debuggable_engine.h"

#include <algorithm>

#include "core/compiler/token_classifier.h"
#include "platform/guard.h"
#include "platform/trace.h"
#include "scripting/debug/debug_token.h"
#include "scripting/debug/debuggable_script_error.h"

namespace talmic {
namespace {

// The engine's one text is its context's first piece.
constexpr int kTextPiece = 1;

SOURCE_TEXT_ATTR AttributeOf(ColorClass colorClass) {
  switch (colorClass) {
    case ColorClass::Keyword:
      return SOURCETEXT_ATTR_KEYWORD;
    case ColorClass::Comment:
      return SOURCETEXT_ATTR_COMMENT;
    default:
      return 0;
  }
}

HRESULT TraceEvent(const char* event, const wchar_t* argument = L"") {
  Trace("CDebuggableTalmicScriptEngine::%s(%S)\n", event, argument);
  return S_OK;
}

}  // namespace

// The host may keep the context alive through its script dispatch.
CDebuggableTalmicScriptEngine::~CDebuggableTalmicScriptEngine() {
  m_context.SetDebugNotify(nullptr);
}

HRESULT CDebuggableTalmicScriptEngine::SetSite(IActiveScriptSite* site) {
  if (const HRESULT hr = CTalmicScriptEngine::SetSite(site); FAILED(hr)) return hr;
  DetachDebugger();
  return AttachDebugger();
}

// A host gives its site once, so the new context is shown to the debugger here.
HRESULT CDebuggableTalmicScriptEngine::Reset() {
  m_breaks.SetBreakFlags(0);
  m_breaks.StopStepping();
  DetachDebugger();
  m_pCurrentBlock.Reset();
  m_pCurrentCallStack.Reset();
  const HRESULT hr = CTalmicScriptEngine::Reset();
  AttachDebugger();
  return hr;
}

void CDebuggableTalmicScriptEngine::DetachDebugger() {
  m_context.SetDebugNotify(nullptr);
  m_debugger.DetachDebugApplication();
}

// The texts that are still to run get their documents back.
HRESULT CDebuggableTalmicScriptEngine::AttachDebugger() {
  if (!m_pSite) return S_OK;
  const HRESULT hr = m_debugger.AttachDebugApplication(m_pSite.Get(), this);
  m_context.SetDebugNotify(m_debugger.Application() ? this : nullptr);
  if (!m_debugger.Application() || m_debugger.HasDebuggingHost()) return hr;
  for (const CComPtr2<CSourceCodeBlock>& block : PendingBlocks()) {
    m_debugger.AddDocumentNode(
        static_cast<CDebuggableSourceCodeBlock&>(*block).CreateProvider().Get());
  }
  return hr;
}

HRESULT CDebuggableTalmicScriptEngine::CreateBlock(std::wstring_view code,
                                                   const SourceOrigin& origin,
                                                   CComPtr2<CSourceCodeBlock>& block) {
  const auto document = MakeComObject<CDebuggableSourceCodeBlock>();
  document->InitBlock(L"<Script Block>", code, m_pSelf, m_pSite.Get(), origin);
  block = document.Get();
  return S_OK;
}

// A debugging host is told of the first text of each of its cookies; under any other host the text
// becomes a document of its own.
HRESULT CDebuggableTalmicScriptEngine::ShowBlock(CSourceCodeBlock& block,
                                                 const SourceOrigin& origin) {
  auto& document = static_cast<CDebuggableSourceCodeBlock&>(block);
  if (m_debugger.HasDebuggingHost()) {
    m_debugBlocks.try_emplace(origin.dwSourceContext, &document);
    return S_OK;
  }
  if (!m_debugger.Application()) return S_OK;
  return m_debugger.AddDocumentNode(document.CreateProvider().Get());
}

CComPtr2<IActiveScriptError> CDebuggableTalmicScriptEngine::CreateScriptError(ITalmicError& error) {
  return MakeComObject<CDebuggableTalmicScriptError>(error).Get();
}

// ---- Breaking -----------------------------------------------------------------------------------

HRESULT CDebuggableTalmicScriptEngine::SetBreakpoint(CSourceCodeBlock& block, ULONG line,
                                                     bool enabled) {
  if (&block != m_pCompiledBlock.Get()) return E_SCRIPT_WRONG_STATE;
  return (enabled ? talSetBreakpoint : talClearBreakpoint)(m_context.Handle(), kTextPiece, line);
}

void CDebuggableTalmicScriptEngine::OnProcessBlock(CSourceCodeBlock& block,
                                                   ITalmicCallStack* callStack) {
  m_pCurrentBlock = &block;
  m_pCurrentCallStack = callStack;
  m_breaks.EnterBlock();
}

// A token run never breaks, but it uses up a step that is pending.
void CDebuggableTalmicScriptEngine::OnProcessToken(IToken* token) {
  BREAKPOINT_STATE state = BREAKPOINT_DISABLED;
  if (const auto debugToken = QueryAs<IDebugToken>(token)) debugToken->GetBreakPointState(&state);
  if (m_breaks.ReasonToBreak(state)) m_breaks.StopStepping();
}

HRESULT CDebuggableTalmicScriptEngine::OnInstruction(SourcePosition position, bool breakpoint) {
  if (!m_pCurrentBlock) return S_OK;

  // The host may close the engine while the run stands in the debugger.
  const CComPtr2 self = this;
  const auto block = m_pCurrentBlock;
  const auto callStack = m_pCurrentCallStack;
  return Guarded([&] {
    callStack->SetCurrentToken(block->CreateLineToken(position.line, 0).Get());
    return block->OnProcessInst(callStack.Get(),
                                breakpoint ? BREAKPOINT_ENABLED : BREAKPOINT_DISABLED);
  });
}

// Returns when the debugger resumes; a failure ends the run.
HRESULT CDebuggableTalmicScriptEngine::OnProcessInst(BREAKPOINT_STATE bps) {
  const auto reason = m_breaks.ReasonToBreak(bps);
  const auto application = m_debugger.Application();
  if (!reason || !application) return S_OK;

  const TalContext running = m_context.Handle();
  BREAKRESUMEACTION action;
  if (FAILED(application->HandleBreakPoint(*reason, &action))) return S_OK;
  if (action == BREAKRESUMEACTION_ABORT) {
    talSetErrorCodeW(running, E_FAIL, 0, L"The debugging session was terminated.");
    return E_FAIL;
  }
  m_breaks.Resume(action);
  return S_OK;
}

// ---- IActiveScriptDebug32 -----------------------------------------------------------------------

STDMETHODIMP CDebuggableTalmicScriptEngine::GetScriptTextAttributes(LPCOLESTR code, ULONG count,
                                                                    LPCOLESTR, DWORD,
                                                                    SOURCE_TEXT_ATTR* attributes) {
  if (count > 0 && (!code || !attributes)) return E_POINTER;
  for (std::wstring_view rest(code, count); !rest.empty();) {
    const ColorToken token = ScanColorToken(rest);
    attributes = std::fill_n(attributes, token.length, AttributeOf(token.colorClass));
    rest.remove_prefix(token.length);
  }
  return S_OK;
}

STDMETHODIMP CDebuggableTalmicScriptEngine::GetScriptletTextAttributes(
    LPCOLESTR code, ULONG count, LPCOLESTR delimiter, DWORD flags, SOURCE_TEXT_ATTR* attributes) {
  return GetScriptTextAttributes(code, count, delimiter, flags, attributes);
}

STDMETHODIMP CDebuggableTalmicScriptEngine::EnumCodeContextsOfPosition(
    DWORD sourceContext, ULONG offset, ULONG count, IEnumDebugCodeContexts** out) {
  const auto found = m_debugBlocks.find(sourceContext);
  if (found == m_debugBlocks.end()) return E_UNEXPECTED;
  return found->second->EnumCodeContextsOfPosition(offset, count, out);
}

// ---- IRemoteDebugApplicationEvents --------------------------------------------------------------

STDMETHODIMP CDebuggableTalmicScriptEngine::OnConnectDebugger(IApplicationDebugger*) {
  return TraceEvent("OnConnectDebugger");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnDisconnectDebugger() {
  return TraceEvent("OnDisconnectDebugger");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnSetName(LPCOLESTR name) {
  return TraceEvent("OnSetName", name);
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnDebugOutput(LPCOLESTR text) {
  return TraceEvent("OnDebugOutput", text);
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnClose() { return TraceEvent("OnClose"); }

STDMETHODIMP CDebuggableTalmicScriptEngine::OnEnterBreakPoint(IRemoteDebugApplicationThread*) {
  return TraceEvent("OnEnterBreakPoint");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnLeaveBreakPoint(IRemoteDebugApplicationThread*) {
  return TraceEvent("OnLeaveBreakPoint");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnCreateThread(IRemoteDebugApplicationThread*) {
  return TraceEvent("OnCreateThread");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnDestroyThread(IRemoteDebugApplicationThread*) {
  return TraceEvent("OnDestroyThread");
}

STDMETHODIMP CDebuggableTalmicScriptEngine::OnBreakFlagChange(APPBREAKFLAGS flags,
                                                              IRemoteDebugApplicationThread*) {
  Trace("CDebuggableTalmicScriptEngine::OnBreakFlagChange(%ld)\n", flags);
  m_breaks.SetBreakFlags(flags);
  return S_OK;
}

}  // namespace talmic
