// Stack frames and the stack that holds them.

#include "scripting/call_stack.h"

#include "platform/com/out.h"
#include "platform/guard.h"

namespace talmic {
namespace {

class CStackFrame : public ComObject<IStackFrame> {
 public:
  CStackFrame(IInterpreter* pInterp, ULONG stackAddress)
      : m_interp(pInterp), m_stackAddress(stackAddress) {}

  STDMETHODIMP GetToken(IToken** out) override {
    if (const HRESULT hr = m_pToken.CopyTo(out); FAILED(hr)) return hr;
    return m_pToken ? S_OK : S_FALSE;
  }

  STDMETHODIMP SetToken(IToken* token) override {
    m_pToken = token;
    return S_OK;
  }

  STDMETHODIMP GetInterpreter(IInterpreter** out) override { return m_interp.CopyTo(out); }
  STDMETHODIMP GetStackAddress(ULONG* out) override { return ReturnValue(m_stackAddress, out); }

 private:
  CComPtr2<IToken> m_pToken;
  const CComPtr2<IInterpreter> m_interp;
  const ULONG m_stackAddress;
};

}  // namespace

CComPtr2<IStackFrame> CreateStackFrame(IInterpreter* pInterp) {
  const auto stackAddress = reinterpret_cast<ULONG>(__builtin_frame_address(0));
  return MakeComObject<CStackFrame>(pInterp, stackAddress).Get();
}

STDMETHODIMP CTalmicCallStack::Push(IStackFrame* frame) {
  if (!frame) return E_POINTER;
  return Guarded([&] {
    m_stack.push_back(frame);
    return S_OK;
  });
}

STDMETHODIMP CTalmicCallStack::Pop(IStackFrame** out) {
  if (m_stack.empty()) return E_UNEXPECTED;
  if (out) *out = m_stack.back().Detach();
  m_stack.pop_back();
  return S_OK;
}

STDMETHODIMP CTalmicCallStack::SetCurrentToken(IToken* token) {
  return m_stack.empty() ? E_UNEXPECTED : m_stack.back()->SetToken(token);
}

STDMETHODIMP CTalmicCallStack::GetCurrentToken(IToken** out) {
  return m_stack.empty() ? E_UNEXPECTED : m_stack.back()->GetToken(out);
}

}  // namespace talmic
