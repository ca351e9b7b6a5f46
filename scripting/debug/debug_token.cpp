// A debug token's contexts and its breakpoint.

#include "scripting/debug/debug_token.h"

#include "platform/com/out.h"
#include "scripting/debug/debug_source_code_block.h"

namespace talmic {

void CDebugToken::Init(OwnedVariant value, CDebuggableSourceCodeBlock& owner,
                       const TokenPlace& place) {
  CToken::Init(std::move(value), &owner, place);
}

CDebuggableSourceCodeBlock& CDebugToken::Block() const {
  return static_cast<CDebuggableSourceCodeBlock&>(*m_pOwnerBlock);
}

STDMETHODIMP CDebugToken::GetBreakPointState(BREAKPOINT_STATE* state) {
  return ReturnValue(m_breakpointState, state);
}

STDMETHODIMP CDebugToken::GetTokenRange(SourceOrigin* origin) {
  return ReturnValue(Block().Origin(), origin);
}

STDMETHODIMP CDebugToken::GetDocument(IDebugDocument** out) {
  return CComPtr2(&Block()).CopyTo(out);
}

// A debugging host has documents of its own, and may prefer a context in one of them.
STDMETHODIMP CDebugToken::GetDocumentContext(IDebugDocumentContext** out) {
  if (IActiveScriptSiteDebug32* site = Block().DebugSite()) {
    const HRESULT hr = site->GetDocumentContextFromPosition(Block().Origin().dwSourceContext,
                                                            m_place.offset, m_place.length, out);
    if (hr != E_NOTIMPL) return hr;
  }
  return CComPtr2(this).CopyTo(out);
}

STDMETHODIMP CDebugToken::SetBreakPoint(BREAKPOINT_STATE state) {
  m_breakpointState = state;
  return Block().SetBreakpoint(m_place.lineno, state == BREAKPOINT_ENABLED);
}

}  // namespace talmic
