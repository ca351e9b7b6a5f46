// The debug document's text and lines, its provider, and its notifications.

#include "scripting/debug/debug_source_code_block.h"

#include <algorithm>

#include "platform/com/out.h"
#include "platform/trace.h"
#include "scripting/debug/debug_token.h"
#include "scripting/debug/debuggable_engine.h"

namespace talmic {
namespace {

class CDebuggableSourceCodeBlockProvider
    : public ComObject<Chain<IDebugDocumentProvider, IDebugDocumentInfo>> {
 public:
  explicit CDebuggableSourceCodeBlockProvider(IDebugDocument* document) : m_pDoc(document) {}

  STDMETHODIMP GetName(DOCUMENTNAMETYPE type, BSTR* name) override {
    return m_pDoc->GetName(type, name);
  }
  STDMETHODIMP GetDocumentClassId(CLSID* out) override { return m_pDoc->GetDocumentClassId(out); }
  STDMETHODIMP GetDocument(IDebugDocument** out) override { return m_pDoc.CopyTo(out); }

 private:
  const CComPtr2<IDebugDocument> m_pDoc;
};

}  // namespace

void CDebuggableSourceCodeBlock::InitBlock(std::wstring_view fileName, std::wstring_view code,
                                           EngineLink engine, IActiveScriptSite* site,
                                           const SourceOrigin& origin) {
  m_pEngine = std::move(engine);
  m_pDebugSite = QueryAs<IActiveScriptSiteDebug32>(site);
  m_origin = origin;
  SetText(fileName, code);
}

CComPtr2<IDebugDocumentProvider> CDebuggableSourceCodeBlock::CreateProvider() {
  return MakeComObject<CDebuggableSourceCodeBlockProvider>(this).Get();
}

CComPtr2<IToken> CDebuggableSourceCodeBlock::CreateToken(OwnedVariant value,
                                                         const TokenPlace& place) {
  const auto token = MakeComObject<CDebugToken>();
  token->Init(std::move(value), *this, place);
  return token.Get();
}

// ---- For the engine -----------------------------------------------------------------------------

HRESULT CDebuggableSourceCodeBlock::SetBreakpoint(ULONG line, bool enabled) {
  const auto engine = m_pEngine.lock();
  return engine ? engine->SetBreakpoint(*this, line, enabled) : E_UNEXPECTED;
}

STDMETHODIMP CDebuggableSourceCodeBlock::OnProcessBlock(ITalmicCallStack* callStack) {
  if (const auto engine = m_pEngine.lock()) engine->OnProcessBlock(*this, callStack);
  return S_OK;
}

STDMETHODIMP CDebuggableSourceCodeBlock::OnBlockDone(ITalmicCallStack*) {
  if (const auto engine = m_pEngine.lock()) engine->OnBlockDone();
  return S_OK;
}

STDMETHODIMP CDebuggableSourceCodeBlock::OnProcessToken(ITalmicCallStack*, IToken* token) {
  if (const auto engine = m_pEngine.lock()) engine->OnProcessToken(token);
  return S_OK;
}

STDMETHODIMP CDebuggableSourceCodeBlock::OnProcessInst(ITalmicCallStack*, LONG bps) {
  const auto engine = m_pEngine.lock();
  return engine ? engine->OnProcessInst(static_cast<BREAKPOINT_STATE>(bps)) : S_OK;
}

// ---- For the debugger ---------------------------------------------------------------------------

STDMETHODIMP CDebuggableSourceCodeBlock::GetName(DOCUMENTNAMETYPE type, BSTR* name) {
  if (type != DOCUMENTNAMETYPE_APPNODE && type != DOCUMENTNAMETYPE_TITLE) {
    return TraceNotImplemented("CDebuggableSourceCodeBlock::GetName");
  }
  return ReturnText(L"Talmic Script Block", name);
}

STDMETHODIMP CDebuggableSourceCodeBlock::GetDocumentClassId(CLSID*) {
  return TraceNotImplemented("CDebuggableSourceCodeBlock::GetDocumentClassId");
}

STDMETHODIMP CDebuggableSourceCodeBlock::GetDocumentAttributes(TEXT_DOC_ATTR* attributes) {
  return ReturnValue(0, attributes);
}

// The end of the text counts as a line.
STDMETHODIMP CDebuggableSourceCodeBlock::GetSize(ULONG* lines, ULONG* characters) {
  ReturnIfWanted(LineStarts().size(), lines);
  ReturnIfWanted(Code().size(), characters);
  return S_OK;
}

// The first line is 0 here, wherever the host keeps the text.
STDMETHODIMP CDebuggableSourceCodeBlock::GetPositionOfLine(ULONG line, ULONG* position) {
  if (!position) return E_POINTER;
  if (line >= LineStarts().size()) {
    Trace("GetPositionOfLine was passed an invalid line number!\n");
    return E_FAIL;
  }
  *position = LineStarts()[line];
  return S_OK;
}

// Here the first line is the one after the host's starting line.
STDMETHODIMP CDebuggableSourceCodeBlock::GetLineOfPosition(ULONG position, ULONG* line,
                                                           ULONG* offsetInLine) {
  if (!line) return E_POINTER;
  const std::span<const ULONG> starts = LineStarts();
  const auto next = std::ranges::upper_bound(starts, position);
  if (next == starts.end()) {
    Trace("GetLineOfPosition could not find the line!\n");
    return E_FAIL;
  }
  *line = next - starts.begin() + m_origin.ulStartLine;
  ReturnIfWanted(position - next[-1], offsetInLine);
  return S_OK;
}

STDMETHODIMP CDebuggableSourceCodeBlock::GetText(ULONG position, WCHAR* text,
                                                 SOURCE_TEXT_ATTR* attributes, ULONG* count,
                                                 ULONG maxCount) {
  if (!count) return E_POINTER;
  const std::wstring_view code = Code();
  const std::wstring_view wanted = code.substr(std::min<size_t>(position, code.size()), maxCount);
  if (text) std::ranges::copy(wanted, text);
  if (attributes) std::fill_n(attributes, wanted.size(), 0);
  *count = wanted.size();
  return S_OK;
}

STDMETHODIMP CDebuggableSourceCodeBlock::GetPositionOfContext(IDebugDocumentContext* context,
                                                              ULONG* position, ULONG* count) {
  if (!context) return E_POINTER;
  const auto token = QueryAs<IToken>(context);
  if (!token) return E_UNEXPECTED;
  const HRESULT hr = token->get_offset(position);
  return FAILED(hr) ? hr : token->get_length(count);
}

}  // namespace talmic
