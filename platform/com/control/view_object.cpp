// Drawing a control without its window, and telling the container when the picture changes.
#include "platform/com/control/view_object.h"

#include "platform/com/out.h"
#include "platform/guard.h"
#include "platform/handles.h"
#include "platform/scope.h"

namespace talmic {
namespace {

constexpr int kPixelsPerInch = 96;

HRESULT AnswerHit(DWORD aspect, bool inside, DWORD* hit) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *hit = inside ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

}  // namespace

STDMETHODIMP ViewObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                              const RECTL* bounds, const RECTL*, BOOL(CALLBACK*)(ULONG_PTR),
                              ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!bounds) return E_INVALIDARG;
  const OnExit restore([dc, saved = SaveDC(dc)] { RestoreDC(dc, saved); });
  return Guarded([&] {
    OnDraw(dc, {bounds->left, bounds->top, bounds->right, bounds->bottom});
    return S_OK;
  });
}

STDMETHODIMP ViewObject::SetAdvise(DWORD, DWORD, IAdviseSink* sink) {
  m_pViewSink = sink;
  return S_OK;
}

STDMETHODIMP ViewObject::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  ReturnIfWanted(DVASPECT_CONTENT, aspects);
  ReturnIfWanted(0, flags);
  return sink ? m_pViewSink.CopyTo(sink) : S_OK;
}

STDMETHODIMP ViewObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* extent) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  return ReturnValue(m_sizeExtent, extent);
}

STDMETHODIMP ViewObject::GetViewStatus(DWORD* status) {
  return ReturnValue(VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND, status);
}

STDMETHODIMP ViewObject::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG,
                                       DWORD* hit) {
  if (!bounds || !hit) return E_POINTER;
  return AnswerHit(aspect, PtInRect(bounds, point), hit);
}

STDMETHODIMP ViewObject::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* area, LONG,
                                      DWORD* hit) {
  if (!bounds || !area || !hit) return E_POINTER;
  RECT common;
  return AnswerHit(aspect, IntersectRect(&common, bounds, area), hit);
}

STDMETHODIMP ViewObject::QueryGetData(FORMATETC* format) {
  if (!format) return E_POINTER;
  const bool offered = format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT);
  return offered ? S_OK : DV_E_FORMATETC;
}

HMETAFILE ViewObject::RecordPicture() {
  const RECTL bounds{0, 0, MulDiv(m_sizeExtent.cx, kPixelsPerInch, kHimetricPerInch),
                     MulDiv(m_sizeExtent.cy, kPixelsPerInch, kHimetricPerInch)};
  const HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
  Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
  return CloseMetaFile(dc);
}

STDMETHODIMP ViewObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  *medium = {};
  if (const HRESULT hr = QueryGetData(format); FAILED(hr)) return hr;

  Unique<HMETAFILE, DeleteMetaFile> picture(RecordPicture());
  const HGLOBAL memory = picture ? GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr;
  if (!memory) return E_OUTOFMEMORY;
  *static_cast<METAFILEPICT*>(GlobalLock(memory)) = {MM_ANISOTROPIC, m_sizeExtent.cx,
                                                     m_sizeExtent.cy, picture.release()};
  GlobalUnlock(memory);
  medium->tymed = TYMED_MFPICT;
  medium->hMetaFilePict = memory;
  return S_OK;
}

STDMETHODIMP ViewObject::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) {
  if (!m_pDataAdviseHolder) {
    if (const HRESULT hr = CreateDataAdviseHolder(m_pDataAdviseHolder.Put()); FAILED(hr)) return hr;
  }
  return m_pDataAdviseHolder->Advise(this, format, flags, sink, cookie);
}

STDMETHODIMP ViewObject::DUnadvise(DWORD cookie) {
  return m_pDataAdviseHolder ? m_pDataAdviseHolder->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP ViewObject::EnumDAdvise(IEnumSTATDATA** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return m_pDataAdviseHolder ? m_pDataAdviseHolder->EnumAdvise(out) : S_OK;
}

void ViewObject::SendOnViewChange() {
  if (const auto sink = m_pViewSink) sink->OnViewChange(DVASPECT_CONTENT, -1);
}

void ViewObject::SendOnDataChange() {
  if (m_pDataAdviseHolder) m_pDataAdviseHolder->SendOnDataChange(this, 0, 0);
}

}  // namespace talmic
