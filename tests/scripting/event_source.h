// A host's object that fires the events of one or more classes of event_sources.idl.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com/control/connection_points.h"

namespace talmic::test {

// Its one property, whatever it is asked for, is `subObject`.
class EventSource
    : public ComObject<ConnectionPointContainer, IDispatch,
                       Chain<IProvideMultipleClassInfo, IProvideClassInfo2, IProvideClassInfo>> {
 public:
  // With a single class it does not offer IProvideMultipleClassInfo.
  explicit EventSource(const std::vector<std::wstring>& classes);

  // The answer of the last sink, or S_FALSE when there is none.
  HRESULT Fire(std::wstring event, const std::vector<LONG>& arguments = {});

  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

  STDMETHODIMP GetClassInfo(ITypeInfo** out) override { return m_classes[0].coclass.CopyTo(out); }
  STDMETHODIMP GetGUID(DWORD, GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMultiTypeInfoCount(ULONG* count) override;
  STDMETHODIMP GetInfoOfIndex(ULONG index, DWORD, ITypeInfo** out, DWORD*, ULONG*, IID*,
                              IID*) override {
    return m_classes[index].coclass.CopyTo(out);
  }

  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  CComPtr2<IDispatch> subObject;
  bool listsClasses = true;
  std::function<void()> onConnecting;  // called while a sink is on its way in

 private:
  struct Class {
    CComPtr2<ITypeInfo> coclass;
    CComPtr2<ITypeInfo> events;
    ConnectionPoint* point;
  };

  IUnknown* FindInterface(REFIID iid) override;

  std::vector<Class> m_classes;
};

}  // namespace talmic::test
