// Compiling, queueing and running texts, and reporting their errors.

#include "scripting/talmic_script_engine.h"

#include "scripting/call_stack.h"
#include "scripting/interpreter.h"
#include "scripting/script_error.h"

namespace talmic {

HRESULT CTalmicScriptEngine::Init() {
  m_pinterp = MakeComObject<CInterpreter>().Get();
  return m_context.Create();
}

HRESULT CTalmicScriptEngine::Reset() {
  m_pinterp->Reset();
  m_pCompiledBlock.Reset();
  return m_context.Create();
}

HRESULT CTalmicScriptEngine::Clone(IScriptEngine** out) { return CreateTalmicScriptEngine(out); }

HRESULT CTalmicScriptEngine::SetSite(IActiveScriptSite* site) {
  m_pSite = site;
  return S_OK;
}

HRESULT CTalmicScriptEngine::AddNamedObject(const std::wstring& name, IDispatch* object) {
  return talSetGlobalObjectVarW(m_context.Handle(), name.c_str(), object);
}

HRESULT CTalmicScriptEngine::SetDefaultDispatch(IDispatch* object) {
  CComPtr2<IDispatch> handedOver = object;
  const HRESULT hr = talSetDefaultDispatch(m_context.Handle(), 0, object);
  if (SUCCEEDED(hr)) handedOver.Detach();
  return hr;
}

HRESULT CTalmicScriptEngine::GetScriptDispatch(IDispatch** out) {
  return talGetScriptDispatch(m_context.Handle(), out);
}

HRESULT CTalmicScriptEngine::AddScriptText(std::wstring_view code, const SourceOrigin& origin,
                                           bool run) {
  if (const HRESULT hr = CompileKeptText(); hr != S_OK) return hr;
  CComPtr2<CSourceCodeBlock> block;
  if (const HRESULT hr = CreateBlock(code, origin, block); FAILED(hr)) return hr;
  if (const HRESULT hr = Compile(block); hr != S_OK) return hr;
  m_pendingBlocks.push_back(block);
  // The debugger sees only a text that compiled; one that it cannot be shown still runs.
  if (const HRESULT hr = ShowBlock(*block, origin); FAILED(hr)) return hr;
  return run ? RunNext() : S_OK;
}

HRESULT CTalmicScriptEngine::CreateBlock(std::wstring_view code, const SourceOrigin&,
                                         CComPtr2<CSourceCodeBlock>& block) {
  block = MakeComObject<CSourceCodeBlock>();
  block->SetText(L"<ScriptCode>", code);
  return S_OK;
}

// S_OK, or what keeps the text out of the queue: a refusal, or the site's answer to its error.
HRESULT CTalmicScriptEngine::Compile(const CComPtr2<CSourceCodeBlock>& block) {
  const TalContext compiling = m_context.Handle();
  const Outcome outcome = m_context.Compile(block->Code());
  // The compiler consults the default object, which may have had the engine reset.
  if (SUCCEEDED(outcome.hr) && compiling == m_context.Handle()) m_pCompiledBlock = block;
  return Conclude(outcome, *block);
}

// A text that stayed queued through a reset lost its code. It is compiled again only when it is
// needed, because by then the named items are back.
HRESULT CTalmicScriptEngine::CompileKeptText() {
  if (m_pendingBlocks.empty() || m_pendingBlocks.front() == m_pCompiledBlock) return S_OK;
  const auto block = std::move(m_pendingBlocks.front());
  m_pendingBlocks.pop_front();
  if (const HRESULT hr = Compile(block); hr != S_OK) return hr;
  m_pendingBlocks.push_front(block);
  return S_OK;
}

HRESULT CTalmicScriptEngine::RunAll() {
  HRESULT hr = S_OK;
  while (hr == S_OK) hr = RunNext();
  return FAILED(hr) ? hr : S_OK;
}

// S_FALSE when nothing is queued, or when that is the site's answer to an error.
HRESULT CTalmicScriptEngine::RunNext() {
  if (const HRESULT hr = CompileKeptText(); hr != S_OK) return hr;
  if (m_pendingBlocks.empty()) return S_FALSE;
  const auto block = std::move(m_pendingBlocks.front());
  m_pendingBlocks.pop_front();

  // The token run comes first: it gives a debuggable engine the call stack for the real run.
  const auto contextWord = reinterpret_cast<ULONG>(m_context.Handle());
  if (const HRESULT hr = m_pinterp->ExecBlock(contextWord, block.Get()); FAILED(hr)) {
    return ReportInterpreterError(hr);
  }
  Outcome outcome = m_context.Execute();
  if (SUCCEEDED(outcome.hr)) outcome.hr = S_OK;  // End and Stop are successes like any other
  return Conclude(outcome, *block);
}

HRESULT CTalmicScriptEngine::GetEntry(const std::wstring& name, EntryHandle& entry) {
  const auto found = m_pCompiledBlock ? m_context.LookupSymbol(name) : std::nullopt;
  if (!found) return DISP_E_MEMBERNOTFOUND;
  entry = *found;
  return S_OK;
}

HRESULT CTalmicScriptEngine::Call(EntryHandle entry, VARIANT* result,
                                  std::span<VARIANT> arguments) {
  const auto block = m_pCompiledBlock;
  if (!block) return E_UNEXPECTED;
  return Conclude(m_context.CallProcedure(entry, result, arguments), *block);
}

// Reports the error that the block's code raised.
HRESULT CTalmicScriptEngine::Conclude(const Outcome& outcome, CSourceCodeBlock& block) {
  if (outcome.failure) return ReportError(*DescribeFailure(*outcome.failure, block), outcome.hr);
  return outcome.hr;
}

// The error's place travels as the current token of its call stack.
CComPtr2<ITalmicError> CTalmicScriptEngine::DescribeFailure(const ScriptFailure& failure,
                                                            CSourceCodeBlock& block) {
  const auto callStack = MakeComObject<CTalmicCallStack>();
  if (failure.line != 0) {
    callStack->Push(CreateStackFrame(m_pinterp.Get()).Get());
    callStack->SetCurrentToken(block.CreateLineToken(failure.line, failure.column).Get());
  }
  return MakeComObject<CTalmicError>(callStack.Get(), failure.message, failure.code).Get();
}

HRESULT CTalmicScriptEngine::ReportInterpreterError(HRESULT hr) {
  OwnedVariant last;
  if (m_pinterp->GetLastError(&last) != S_OK) return hr;
  return ReportError(*QueryAs<ITalmicError>(last.pdispVal), hr);
}

// `hr` is the answer when there is no site to tell. The site's S_OK means that it has seen to the
// error; whatever else it answers goes back to the caller as it is.
HRESULT CTalmicScriptEngine::ReportError(ITalmicError& error, HRESULT hr) {
  const auto site = m_pSite;
  if (!site) return hr;
  const HRESULT answer = site->OnScriptError(CreateScriptError(error).Get());
  return answer == S_OK ? SCRIPT_E_REPORTED : answer;
}

CComPtr2<IActiveScriptError> CTalmicScriptEngine::CreateScriptError(ITalmicError& error) {
  return MakeComObject<CTalmicScriptError>(error).Get();
}

}  // namespace talmic
