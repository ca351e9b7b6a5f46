// The token interpreter. It runs no script: it walks a source block's tokens and tells the block of
// each, which gives the debugging side its call stack. It also keeps a stack of values.
#pragma once

#include <vector>

#include "platform/com/dual.h"
#include "platform/variant.h"
#include "scripting/script_error.h"
#include "scripting/source_code_block.h"

namespace talmic {

// Its own failures answer E_FAIL and leave an error object, both for GetLastError and as the
// thread's COM error information.
class CInterpreter : public ComObject<Dual<IInterpreter>> {
 public:
  STDMETHODIMP Exec(BSTR sourceCode, VARIANT fileName) override;
  STDMETHODIMP ExecBlock(ULONG ulCtx, IUnknown* pBlock) override;
  STDMETHODIMP Push(VARIANT value) override;
  STDMETHODIMP Pop(VARIANT* pResult) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP GetLastError(VARIANT* pResult) override;
  STDMETHODIMP get_stacksize(ULONG* out) override;

  // Symbols and variables live in the script's context, not here.
  STDMETHODIMP GetSymbolCode(BSTR, BSTR*) override { return S_OK; }
  STDMETHODIMP GetVariable(BSTR, VARIANT*) override { return S_OK; }
  STDMETHODIMP SetVariable(BSTR, VARIANT) override { return S_OK; }

 private:
  template <typename Body>
  HRESULT Perform(Body&& body);
  HRESULT Fail(std::wstring_view description);
  HRESULT ExecuteBlock(ISourceCodeBlock& block);
  HRESULT RunTokens(ISourceCodeBlockChunk& chunk);

  std::vector<OwnedVariant> m_values;
  CComPtr2<CTalmicError> m_lastError;  // of the latest call only
};

}  // namespace talmic
