// An error as the interpreter keeps it, and as an Active Scripting site is shown it.
#pragma once

#include <activscp.h>

#include <string_view>

#include "platform/bstr.h"
#include "platform/com/dual.h"
#include "resources/talmic_idl.h"

namespace talmic {

// Names no source, no help and no traceback.
class CTalmicError : public ComObject<Dual<ITalmicError>> {
 public:
  // Throws std::bad_alloc.
  CTalmicError(ITalmicCallStack* callStack, std::wstring_view description, HRESULT hr)
      : m_pCallStack(callStack), m_bstrDescription(description), m_hr(hr) {}

  // Makes this the thread's COM error information, and answers the error's code.
  HRESULT SetComErrorInfo(REFGUID origin);

  STDMETHODIMP Traceback(BSTR*) override { return S_OK; }
  STDMETHODIMP GetHRESULT(HRESULT* result) override;
  STDMETHODIMP GetDescription(BSTR* result) override;
  STDMETHODIMP GetSource(BSTR* result) override;
  STDMETHODIMP GetHelpFile(BSTR* result) override;
  STDMETHODIMP GetHelpID(ULONG* result) override;
  STDMETHODIMP GetCallStack(IUnknown** result) override;

 private:
  const CComPtr2<ITalmicCallStack> m_pCallStack;
  const Bstr m_bstrDescription;
  const HRESULT m_hr;
};

// Knows no position; the debuggable engine's error does.
class CTalmicScriptError : public ComObject<IActiveScriptError> {
 public:
  explicit CTalmicScriptError(ITalmicError& error) : m_pfe(&error) {}

  STDMETHODIMP GetExceptionInfo(EXCEPINFO* pexcepinfo) override;
  STDMETHODIMP GetSourcePosition(DWORD* sourceContext, ULONG* line, LONG* character) override;
  STDMETHODIMP GetSourceLineText(BSTR* pbstrSourceLine) override;

 protected:
  const CComPtr2<ITalmicError> m_pfe;
};

}  // namespace talmic
