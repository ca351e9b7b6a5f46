#include "host/script_dispatch.h"

#include <algorithm>

#include "host/boundary.h"
#include "platform/guard.h"

namespace talmic {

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
                                VARIANT* result, EXCEPINFO*, UINT*) {
  return WithContext(
      m_ctx, [&](Context& ctx) { return ctx.program.CallProcedureByEntry(id, arguments, result); });
}

}  // namespace talmic
