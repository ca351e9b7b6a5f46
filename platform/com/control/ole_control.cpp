// A control's dealings with its container: the site, verbs, ambient properties and notifications.
#include "platform/com/control/ole_control.h"

#include <olectl.h>

#include "platform/com/out.h"
#include "platform/com/type_library.h"
#include "platform/variant.h"

namespace talmic {

void OleControl::SetClass(REFCLSID clsid, REFIID events) {
  m_clsid = clsid;
  m_pPropertyPoint = &AddConnectionPoint(IID_IPropertyNotifySink);
  m_pEventPoint = &AddConnectionPoint(events);
}

STDMETHODIMP OleControl::FreezeEvents(BOOL freeze) {
  if (freeze) {
    ++m_nFreezeEvents;
  } else if (m_nFreezeEvents > 0) {
    --m_nFreezeEvents;
  }
  return S_OK;
}

STDMETHODIMP OleControl::SetClientSite(IOleClientSite* site) {
  // The window cannot stay in a site that has let go.
  if (site != m_pClientSite.Get()) InPlaceDeactivate();
  m_pClientSite = site;
  return S_OK;
}

STDMETHODIMP OleControl::Close(DWORD saveOption) {
  const CComPtr2<OleControl> keepAlive(this);
  InPlaceDeactivate();
  if (saveOption != OLECLOSE_NOSAVE && m_bRequiresSave) {
    if (const auto site = m_pClientSite) site->SaveObject();
    if (m_pAdviseHolder) m_pAdviseHolder->SendOnSave();
  }
  if (m_pAdviseHolder) m_pAdviseHolder->SendOnClose();
  return SetAdvise(DVASPECT_CONTENT, 0, nullptr);
}

STDMETHODIMP OleControl::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) {
  const auto site = m_pClientSite;
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
      return InPlaceActivate(site.Get());
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE: {
      const HRESULT hr = InPlaceActivate(site.Get());
      return FAILED(hr) ? hr : UIActivate();
    }
    case OLEIVERB_HIDE:
      UIDeactivate();
      if (Window()) ShowWindow(Window(), SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

STDMETHODIMP OleControl::SetExtent(DWORD aspect, SIZEL* extent) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!extent) return E_POINTER;
  if (extent->cx == m_sizeExtent.cx && extent->cy == m_sizeExtent.cy) return S_OK;
  m_sizeExtent = *extent;
  m_bRequiresSave = true;
  FireViewChange();
  SendOnDataChange();
  return S_OK;
}

STDMETHODIMP OleControl::Advise(IAdviseSink* sink, DWORD* cookie) {
  if (!m_pAdviseHolder) {
    if (const HRESULT hr = CreateOleAdviseHolder(m_pAdviseHolder.Put()); FAILED(hr)) return hr;
  }
  return m_pAdviseHolder->Advise(sink, cookie);
}

STDMETHODIMP OleControl::Unadvise(DWORD cookie) {
  return m_pAdviseHolder ? m_pAdviseHolder->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OleControl::EnumAdvise(IEnumSTATDATA** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return m_pAdviseHolder ? m_pAdviseHolder->EnumAdvise(out) : S_OK;
}

STDMETHODIMP OleControl::GetMiscStatus(DWORD aspect, DWORD* status) {
  return ReturnValue(aspect == DVASPECT_CONTENT ? kMiscStatus : 0, status);
}

STDMETHODIMP OleControl::GetClassID(CLSID* clsid) { return ReturnValue(m_clsid, clsid); }

STDMETHODIMP OleControl::GetPages(CAUUID* pages) { return ReturnValue({}, pages); }

STDMETHODIMP OleControl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (!container || !control) return E_POINTER;
  control->dwPropNotifyCookie = control->dwEventCookie = 0;  // either sink may be missing
  SetClientSite(container->pClientSite);
  SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  m_pPropertyPoint->Advise(container->pPropertyNotifySink, &control->dwPropNotifyCookie);
  m_pEventPoint->Advise(container->pUnkEventSink, &control->dwEventCookie);
  control->dwMiscStatus = kMiscStatus;
  control->dwPointerActivationPolicy = 0;
  return GetViewStatus(&control->dwViewStatus);
}

STDMETHODIMP OleControl::GetClassInfo(ITypeInfo** out) {
  return out ? GetOwnTypeInfo(m_clsid, out) : E_POINTER;
}

STDMETHODIMP OleControl::GetGUID(DWORD kind, GUID* guid) {
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  return m_pEventPoint->GetConnectionInterface(guid);
}

bool OleControl::IsUserMode() {
  const auto ambients = QueryAs<IDispatch>(m_pClientSite.Get());
  DISPPARAMS none{};
  OwnedVariant value;
  const bool answered =
      ambients &&
      SUCCEEDED(ambients->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT,
                                 DISPATCH_PROPERTYGET, &none, value.Put(), nullptr, nullptr)) &&
      SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BOOL));
  return !answered || value.boolVal;
}

bool OleControl::FireOnRequestEdit(DISPID property) {
  for (const auto& sink : SinksOf<IPropertyNotifySink>(*m_pPropertyPoint)) {
    if (sink->OnRequestEdit(property) == S_FALSE) return false;
  }
  return true;
}

void OleControl::FireOnChanged(DISPID property) {
  for (const auto& sink : SinksOf<IPropertyNotifySink>(*m_pPropertyPoint)) {
    sink->OnChanged(property);
  }
}

void OleControl::FireEvent(DISPID event) {
  if (m_nFreezeEvents > 0) return;
  for (const auto& sink : SinksOf<IDispatch>(*m_pEventPoint)) {
    DISPPARAMS none{};
    sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                 nullptr);
  }
}

void OleControl::FireViewChange() {
  if (Window()) {
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  } else {
    SendOnViewChange();
  }
}

}  // namespace talmic
