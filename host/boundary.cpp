#include "host/boundary.h"

namespace talmic {

HRESULT Storage(BSTR* place) {
  Probe probe;
  const bool sound = probe.CanWrite(place, sizeof *place) && (!*place || probe.IsBstr(*place));
  return sound ? S_OK : E_INVALIDARG;
}

HRESULT Storage(IDispatch** place) {
  Probe probe;
  const bool sound =
      probe.CanWrite(place, sizeof *place) && (!*place || probe.IsObject(*place, kDispatchMethods));
  return sound ? S_OK : E_INVALIDARG;
}

HRESULT Storage(VARIANT* place) { return InOutVariant(place); }

HRESULT Storage(SAFEARRAY** place) {
  Probe probe;
  return probe.CanWrite(place, sizeof *place) ? probe.Array(*place) : E_INVALIDARG;
}

}  // namespace talmic
