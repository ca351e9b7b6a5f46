// The outgoing interfaces of an object, and the sinks connected to them.
#pragma once

#include <ocidl.h>

#include <list>
#include <vector>

#include "platform/com/object.h"

namespace talmic {

// One sink, held as the interface of its connection point.
struct Connection {
  CComPtr2<IUnknown> sink;
  DWORD cookie;
};

// Has an identity of its own, but lives in its container and shares that one's count.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IConnectionPointContainer& container, REFIID iid)
      : m_container(container), m_iid(iid) {}

  REFIID Iid() const { return m_iid; }
  const std::vector<Connection>& Connections() const { return m_connections; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return m_container.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_container.Release(); }

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

 private:
  IConnectionPointContainer& m_container;
  IID m_iid;
  std::vector<Connection> m_connections;
  DWORD m_nLastCookie = 0;
};

class ConnectionPointContainer : public ComObject<IConnectionPointContainer> {
 public:
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

 protected:
  ConnectionPoint& AddConnectionPoint(REFIID iid) { return m_points.emplace_back(*this, iid); }

  // A copy, so that sinks may come and go while they are being called.
  template <class Sink>
  static std::vector<CComPtr2<Sink>> SinksOf(const ConnectionPoint& point) {
    std::vector<CComPtr2<Sink>> sinks;
    for (const Connection& connection : point.Connections()) {
      sinks.emplace_back(static_cast<Sink*>(connection.sink.Get()));
    }
    return sinks;
  }

 private:
  std::list<ConnectionPoint> m_points;
};

}  // namespace talmic
