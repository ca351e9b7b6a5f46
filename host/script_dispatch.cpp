#include "host/script_dispatch.h"

#include <algorithm>
#include <climits>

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

// Null is E_POINTER, as COM has it; other pointers that lead nowhere are refused as at the exports.
template <typename T>
HRESULT PointerOut(T* out) {
  return out ? Out(out) : E_POINTER;
}

// The names asked for, each to its end, and room for their DISPIDs.
HRESULT ProbeNames(LPOLESTR* names, UINT count, DISPID* ids) {
  Probe probe;
  if (count == 0 || count > UINT_MAX / sizeof(void*)) return E_INVALIDARG;
  if (!probe.CanRead(names, count * sizeof *names) || !probe.CanWrite(ids, count * sizeof *ids)) {
    return E_INVALIDARG;
  }
  for (UINT i = 0; i < count; ++i) {
    if (!probe.TextLength(names[i])) return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace

HRESULT CScriptDispatch::QueryInterface(REFIID iid, void** out) {
  if (const HRESULT hr = PointerOut(out); FAILED(hr)) return hr;
  *out = nullptr;
  if (!Probe().CanRead(&iid, sizeof iid)) return E_INVALIDARG;
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT CScriptDispatch::GetTypeInfoCount(UINT* count) {
  if (const HRESULT hr = PointerOut(count); FAILED(hr)) return hr;
  *count = 1;
  return S_OK;
}

HRESULT CScriptDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (const HRESULT hr = PointerOut(out); FAILED(hr)) return hr;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  const HRESULT hr = Guarded([&] { return m_ctx.BuildTypeInfo(); });
  return FAILED(hr) ? hr : m_ctx.pTypeInfo.CopyTo(out);
}

HRESULT CScriptDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (const HRESULT hr = ProbeNames(names, count, ids); FAILED(hr)) return hr;
  std::fill_n(ids, count, DISPID_UNKNOWN);
  if (!m_ctx.symbols.Lookup(names[0])) return DISP_E_UNKNOWNNAME;
  CComPtr2<ITypeInfo> type;
  const HRESULT hr = GetTypeInfo(0, LOCALE_NEUTRAL, type.Put());
  return FAILED(hr) ? hr : DispGetIDsOfNames(type.Get(), names, count, ids);
}

HRESULT CScriptDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* arguments,
                                VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
  const HRESULT probed = FirstFailure({Probe().Arguments(arguments), OptionalOut(result),
                                       OptionalOut(exception), OptionalOut(badArgument)});
  if (FAILED(probed)) return probed;
  return WithContext(m_ctx, [&](Context& ctx) {
    const HRESULT hr = ctx.program.CallProcedureByEntry(id, arguments, result);
    return exception ? Described(ctx, hr, *exception) : hr;
  });
}

}  // namespace talmic
