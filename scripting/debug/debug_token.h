// A token that a debugger can use as a place in a document and in the code, and set a breakpoint
// on.
#pragma once

#include <activdbg.h>

#include "scripting/script_engine.h"
#include "scripting/token.h"

namespace talmic {

class CDebuggableSourceCodeBlock;

// For use inside the process only.
struct IDebugToken : IUnknown {
  STDMETHOD(GetBreakPointState)(BREAKPOINT_STATE* state) = 0;

  // Where the host keeps the text of the token's block.
  STDMETHOD(GetTokenRange)(SourceOrigin* origin) = 0;
};

}  // namespace talmic

__CRT_UUID_DECL(talmic::IDebugToken, 0x68ecfd19, 0x4c58, 0x4a0b, 0xb0, 0x1d, 0x77, 0x6c, 0x9e, 0xf4,
                0x76, 0x16)

namespace talmic {

class CDebugToken
    : public ComObject<CToken, IDebugToken, IDebugDocumentContext, IDebugCodeContext> {
 public:
  void Init(OwnedVariant value, CDebuggableSourceCodeBlock& owner, const TokenPlace& place);

  // IDebugToken
  STDMETHODIMP GetBreakPointState(BREAKPOINT_STATE* state) override;
  STDMETHODIMP GetTokenRange(SourceOrigin* origin) override;

  // IDebugDocumentContext
  STDMETHODIMP GetDocument(IDebugDocument** out) override;
  STDMETHODIMP EnumCodeContexts(IEnumDebugCodeContexts**) override { return E_NOTIMPL; }

  // IDebugCodeContext
  STDMETHODIMP GetDocumentContext(IDebugDocumentContext** out) override;
  STDMETHODIMP SetBreakPoint(BREAKPOINT_STATE state) override;

 private:
  CDebuggableSourceCodeBlock& Block() const;

  BREAKPOINT_STATE m_breakpointState = BREAKPOINT_DELETED;
};

}  // namespace talmic
