// The object through which COM clients call a compiled script's procedures.
#pragma once

#include "core/context.h"

namespace talmic {

// A part of its Context: a reference to the one is a reference to the other. A procedure's DISPID
// is its symbol index.
class CScriptDispatch final : public IDispatch {
 public:
  explicit CScriptDispatch(Context& ctx) : m_ctx(ctx) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return m_ctx.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_ctx.Release(); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* arguments,
                      VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

 private:
  Context& m_ctx;
};

}  // namespace talmic
