// Connection points and their container.
#include "platform/com/control/connection_points.h"

#include <olectl.h>

#include <algorithm>

#include "platform/com/enumerator.h"
#include "platform/com/out.h"
#include "platform/guard.h"

namespace talmic {

static CONNECTDATA HandOut(const Connection& held) { return {HandOut(held.sink), held.cookie}; }

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
  return CComPtr2<IConnectionPoint>(this).CopyTo(out);
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) { return ReturnValue(m_iid, iid); }

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  return CComPtr2(&m_container).CopyTo(out);
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  const auto typedSink = QueryAs<IUnknown>(sink, m_iid);
  if (!typedSink) return CONNECT_E_CANNOTCONNECT;
  return Guarded([&] {
    m_connections.push_back({typedSink, ++m_nLastCookie});
    *cookie = m_nLastCookie;
    return S_OK;
  });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  const auto found = std::ranges::find(m_connections, cookie, &Connection::cookie);
  if (found == m_connections.end()) return CONNECT_E_NOCONNECTION;
  // The sink may call back when it is released, so it goes after the list is whole again.
  const Connection removed = std::move(*found);
  m_connections.erase(found);
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
  return Guarded([&] { return MakeEnumerator(m_connections, out); });
}

STDMETHODIMP ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** out) {
  return Guarded([&] {
    std::vector<CComPtr2<IConnectionPoint>> points;
    for (ConnectionPoint& point : m_points) points.emplace_back(&point);
    return MakeEnumerator(std::move(points), out);
  });
}

STDMETHODIMP ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint& point : m_points) {
    if (point.Iid() == iid) return CComPtr2(&point).CopyTo(out);
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace talmic
