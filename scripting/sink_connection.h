// A sink's connection to one connection point of an object.
#pragma once

#include <ocidl.h>

#include "platform/com_ptr.h"

namespace talmic {

class SinkConnection {
 public:
  SinkConnection() = default;
  SinkConnection(const SinkConnection&) = delete;
  ~SinkConnection() { Unadvise(); }

  // Does nothing while connected.
  HRESULT Advise(IUnknown* source, REFIID iid, IUnknown* sink) {
    if (m_pPoint) return S_OK;
    const auto container = QueryAs<IConnectionPointContainer>(source);
    if (!container) return E_NOINTERFACE;
    CComPtr2<IConnectionPoint> point;
    if (const HRESULT hr = container->FindConnectionPoint(iid, point.Put()); FAILED(hr)) return hr;
    if (const HRESULT hr = point->Advise(sink, &m_dwConnection); FAILED(hr)) return hr;
    m_pPoint = point;
    return S_OK;
  }

  void Unadvise() {
    if (const auto point = std::move(m_pPoint)) point->Unadvise(m_dwConnection);
  }

 private:
  CComPtr2<IConnectionPoint> m_pPoint;  // null while not connected
  DWORD m_dwConnection = 0;
};

}  // namespace talmic
