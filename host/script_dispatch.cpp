#include "host/script_dispatch.h"

#include <algorithm>

#include "core/errors/err.h"
#include "core/errors/numbers.h"
#include "host/boundary.h"
#include "platform/guard.h"

namespace talmic {

namespace {

// A run-time error of the procedure reaches the caller with its number, as an exception. Other
// answers stay as they are.
HRESULT Described(Context& ctx, HRESULT hr, EXCEPINFO& exception) {
  const bool numbered = (hr == E_SCRIPT_RUNTIME || hr == DISP_E_EXCEPTION) && ctx.Status() == hr &&
                        ctx.nErrorNumber != 0;
  if (!numbered) return hr;
  exception = {.scode = HResultFromErrorNumber(ctx.nErrorNumber)};
  if (ctx.pErr) ctx.pErr->get_Description(&exception.bstrDescription);
  FillControlErrorTexts(exception);
  return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT CScriptDispatch::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT CScriptDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CScriptDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  const HRESULT hr = Guarded([&] { return m_ctx.BuildTypeInfo(); });
  return FAILED(hr) ? hr : m_ctx.pTypeInfo.CopyTo(out);
}

HRESULT CScriptDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_INVALIDARG;
  std::fill_n(ids, count, DISPID_UNKNOWN);
  if (!m_ctx.symbols.Lookup(names[0])) return DISP_E_UNKNOWNNAME;
  CComPtr2<ITypeInfo> type;
  const HRESULT hr = GetTypeInfo(0, LOCALE_NEUTRAL, type.Put());
  return FAILED(hr) ? hr : DispGetIDsOfNames(type.Get(), names, count, ids);
}

HRESULT CScriptDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* arguments,
                                VARIANT* result, EXCEPINFO* exception, UINT*) {
  return WithContext(m_ctx, [&](Context& ctx) {
    const HRESULT hr = ctx.program.CallProcedureByEntry(id, arguments, result);
    return exception ? Described(ctx, hr, *exception) : hr;
  });
}

}  // namespace talmic
