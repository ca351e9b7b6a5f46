// IDispatch for a dual interface, served from the library's own type library.
#pragma once

#include <windows.h>

#include "platform/com/object.h"
#include "platform/com/out.h"
#include "platform/com/type_library.h"

namespace talmic {

// An entry of an interface map that answers for `Interface` and IDispatch.
template <class Interface>
class Dual : public Chain<Interface, IDispatch> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return ReturnValue(1, count); }

  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return index == 0 ? GetOwnTypeInfo(__uuidof(Interface), out) : DISP_E_BADINDEX;
  }

  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!TypeInfo()) return DISP_E_UNKNOWNINTERFACE;
    return DispGetIDsOfNames(TypeInfo(), names, count, ids);
  }

  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* badArgument) override {
    if (!TypeInfo()) return DISP_E_UNKNOWNINTERFACE;
    return DispInvoke(static_cast<Interface*>(this), TypeInfo(), id, flags, params, result,
                      exception, badArgument);
  }

 private:
  // Null when the type library could not be loaded.
  ITypeInfo* TypeInfo() {
    if (!m_pTypeInfo) GetOwnTypeInfo(__uuidof(Interface), m_pTypeInfo.Put());
    return m_pTypeInfo.Get();
  }

  CComPtr2<ITypeInfo> m_pTypeInfo;
};

}  // namespace talmic
