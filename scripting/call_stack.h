// The call stack of a token run, and its frames.
#pragma once

#include <vector>

#include "platform/com/object.h"
#include "resources/talmic_idl.h"

namespace talmic {

// A frame without a token yet. Throws std::bad_alloc.
CComPtr2<IStackFrame> CreateStackFrame(IInterpreter* pInterp);

// What needs a top frame answers E_UNEXPECTED while there is none.
class CTalmicCallStack : public ComObject<ITalmicCallStack> {
 public:
  STDMETHODIMP Push(IStackFrame* frame) override;
  STDMETHODIMP Pop(IStackFrame** out) override;
  STDMETHODIMP Empty() override { return m_stack.empty() ? S_OK : S_FALSE; }
  STDMETHODIMP SetCurrentToken(IToken* token) override;
  STDMETHODIMP GetCurrentToken(IToken** out) override;
  STDMETHODIMP EnumStackFrames(IEnumStackFrames**) override { return E_NOTIMPL; }

 private:
  std::vector<CComPtr2<IStackFrame>> m_stack;  // the top is the back
};

}  // namespace talmic
