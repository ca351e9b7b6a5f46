// The base of a windowed ActiveX control: all that a container asks of it but its own interface.
#pragma once

#include <ocidl.h>

#include "platform/com/control/connection_points.h"
#include "platform/com/control/in_place_object.h"
#include "platform/com/control/persistent_object.h"
#include "platform/com/control/view_object.h"

namespace talmic {

class OleControl
    : public ComObject<ViewObject, InPlaceObject, IOleControl, IOleObject, PersistentObject,
                       ConnectionPointContainer, ISpecifyPropertyPages, IQuickActivate,
                       Chain<IProvideClassInfo2, IProvideClassInfo>> {
 public:
  // A control's registry script states the same bits.
  static constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                       OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                       OLEMISC_SETCLIENTSITEFIRST;

  // IOleControl. There are no mnemonics, and ambient properties are read when they are needed.
  STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** out) override { return m_pClientSite.CopyTo(out); }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override { return OleRegEnumVerbs(m_clsid, out); }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* name) override {
    return OleRegGetUserType(m_clsid, form, name);
  }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* extent) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* extent) override {
    return ViewObject::GetExtent(aspect, -1, nullptr, extent);
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override;

  // ISpecifyPropertyPages. There are none.
  STDMETHODIMP GetPages(CAUUID* pages) override;

  // IQuickActivate
  STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  STDMETHODIMP SetContentExtent(SIZEL* extent) override {
    return SetExtent(DVASPECT_CONTENT, extent);
  }
  STDMETHODIMP GetContentExtent(SIZEL* extent) override {
    return GetExtent(DVASPECT_CONTENT, extent);
  }

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

 protected:
  // Joins the control to its class and its dispatch interface of events in the type library.
  void SetClass(REFCLSID clsid, REFIID events);

  // False while the container's form is being designed.
  bool IsUserMode();

  // These call the connected sinks and may throw std::bad_alloc.
  bool FireOnRequestEdit(DISPID property);  // false when one of them refuses
  void FireOnChanged(DISPID property);
  void FireEvent(DISPID event);  // without arguments; dropped while events are frozen

  // Has the control drawn again, in its window or by the container.
  void FireViewChange();

 private:
  CLSID m_clsid{};
  ConnectionPoint* m_pPropertyPoint = nullptr;
  ConnectionPoint* m_pEventPoint = nullptr;
  CComPtr2<IOleClientSite> m_pClientSite;
  CComPtr2<IOleAdviseHolder> m_pAdviseHolder;
  int m_nFreezeEvents = 0;
};

}  // namespace talmic
