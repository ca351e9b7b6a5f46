// The error objects' properties.

#include "scripting/script_error.h"

#include "platform/com/out.h"

namespace talmic {

HRESULT CTalmicError::SetComErrorInfo(REFGUID origin) {
  CComPtr2<ICreateErrorInfo> info;
  if (FAILED(CreateErrorInfo(info.Put()))) return m_hr;
  info->SetGUID(origin);
  info->SetDescription(m_bstrDescription.Get());
  if (const auto finished = QueryAs<IErrorInfo>(info.Get())) SetErrorInfo(0, finished.Get());
  return m_hr;
}

STDMETHODIMP CTalmicError::GetHRESULT(HRESULT* result) { return ReturnValue(m_hr, result); }
STDMETHODIMP CTalmicError::GetDescription(BSTR* result) {
  return ReturnText(m_bstrDescription.View(), result);
}
STDMETHODIMP CTalmicError::GetSource(BSTR* result) { return ReturnText({}, result); }
STDMETHODIMP CTalmicError::GetHelpFile(BSTR* result) { return ReturnText({}, result); }
STDMETHODIMP CTalmicError::GetHelpID(ULONG* result) { return ReturnValue(0, result); }
STDMETHODIMP CTalmicError::GetCallStack(IUnknown** result) { return m_pCallStack.CopyTo(result); }

STDMETHODIMP CTalmicScriptError::GetExceptionInfo(EXCEPINFO* pexcepinfo) {
  if (!pexcepinfo) return E_POINTER;
  *pexcepinfo = {};
  m_pfe->GetHRESULT(&pexcepinfo->scode);
  m_pfe->GetSource(&pexcepinfo->bstrSource);
  m_pfe->GetDescription(&pexcepinfo->bstrDescription);
  m_pfe->GetHelpFile(&pexcepinfo->bstrHelpFile);
  m_pfe->GetHelpID(&pexcepinfo->dwHelpContext);
  return S_OK;
}

STDMETHODIMP CTalmicScriptError::GetSourcePosition(DWORD* sourceContext, ULONG* line,
                                                   LONG* character) {
  ReturnIfWanted(0, sourceContext);
  ReturnIfWanted(0, line);
  ReturnIfWanted(0, character);
  return S_OK;
}

STDMETHODIMP CTalmicScriptError::GetSourceLineText(BSTR* pbstrSourceLine) {
  return ReturnText(L"The source code", pbstrSourceLine);
}

}  // namespace talmic
