// A control's size and picture: what a container shows, prints or copies in place of its window.
#pragma once

#include <ocidl.h>

#include "platform/com/object.h"

namespace talmic {

// Has one aspect, its content, which is an opaque rectangle.
class ViewObject : public ComObject<Chain<IViewObjectEx, IViewObject2, IViewObject>, IDataObject> {
 public:
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds,
                    const RECTL*, BOOL(CALLBACK*)(ULONG_PTR), ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* extent) override;

  STDMETHODIMP GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
  STDMETHODIMP GetViewStatus(DWORD* status) override;
  STDMETHODIMP QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG,
                             DWORD* hit) override;
  STDMETHODIMP QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* area, LONG,
                            DWORD* hit) override;
  STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override {
    return E_NOTIMPL;
  }

  // The one format offered is the picture as a metafile.
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) override;
  STDMETHODIMP DUnadvise(DWORD cookie) override;
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override;

 protected:
  // Draws the picture. The device context is put back as it was afterwards.
  virtual void OnDraw(HDC dc, const RECT& bounds) = 0;

  void SendOnViewChange();
  void SendOnDataChange();

  static constexpr LONG kHimetricPerInch = 2540;
  SIZEL m_sizeExtent{2 * kHimetricPerInch, 2 * kHimetricPerInch};

 private:
  HMETAFILE RecordPicture();

  CComPtr2<IAdviseSink> m_pViewSink;
  CComPtr2<IDataAdviseHolder> m_pDataAdviseHolder;
};

}  // namespace talmic
