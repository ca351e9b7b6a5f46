// In-place activation. Every call to the container may come back here, so the state changes first.
#include "platform/com/control/in_place_object.h"

#include "platform/guard.h"
#include "platform/module.h"
#include "platform/window_class.h"

namespace talmic {

// Where the container puts the control, and the windows around it; it may have neither of them.
struct InPlaceObject::Surroundings {
  explicit Surroundings(IOleInPlaceSite& site) {
    OLEINPLACEFRAMEINFO info{sizeof info};
    site.GetWindowContext(frame.Put(), document.Put(), &position, &clip, &info);
  }

  void SetActiveObject(IOleInPlaceActiveObject* object) const {
    for (IOleInPlaceUIWindow* window :
         {static_cast<IOleInPlaceUIWindow*>(frame.Get()), document.Get()}) {
      if (!window) continue;
      window->SetActiveObject(object, nullptr);
      if (object) window->SetBorderSpace(nullptr);
    }
  }

  CComPtr2<IOleInPlaceFrame> frame;
  CComPtr2<IOleInPlaceUIWindow> document;
  RECT position{};
  RECT clip{};
};

InPlaceObject::~InPlaceObject() {
  if (!m_hWnd) return;
  SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
  DestroyWindow(m_hWnd);
}

HRESULT InPlaceObject::InPlaceActivate(IOleClientSite* clientSite) {
  const auto site = QueryAs<IOleInPlaceSite>(clientSite);
  if (!site) return E_FAIL;
  if (!m_pInPlaceSite) {
    const HRESULT hr = site->CanInPlaceActivate();
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    m_pInPlaceSite = site;
    site->OnInPlaceActivate();
  }
  if (const HRESULT hr = OpenWindow(*site); FAILED(hr)) {
    InPlaceDeactivate();
    return hr;
  }
  clientSite->ShowObject();
  return S_OK;
}

HRESULT InPlaceObject::OpenWindow(IOleInPlaceSite& site) {
  static const WindowClass windowClass({.lpfnWndProc = WindowProc,
                                        .hInstance = g_hInstance,
                                        .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                        .lpszClassName = "TalmicControl"});
  HWND parent = nullptr;
  if (const HRESULT hr = site.GetWindow(&parent); FAILED(hr)) return hr;
  const Surroundings around(site);
  if (!m_hWnd) {
    const auto& [left, top, right, bottom] = around.position;
    CreateWindowExA(0, windowClass.Name(), nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                    left, top, right - left, bottom - top, parent, nullptr, g_hInstance, this);
    if (!m_hWnd) return E_FAIL;
  }
  SetObjectRects(&around.position, &around.clip);
  ShowWindow(m_hWnd, SW_SHOWNA);
  return S_OK;
}

HRESULT InPlaceObject::UIActivate() {
  const auto site = m_pInPlaceSite;
  if (!site) return OLE_E_NOT_INPLACEACTIVE;
  if (std::exchange(m_bUIActive, true)) return S_OK;
  site->OnUIActivate();
  Surroundings(*site).SetActiveObject(this);
  if (m_hWnd && !IsChild(m_hWnd, GetFocus())) SetFocus(m_hWnd);
  return S_OK;
}

STDMETHODIMP InPlaceObject::UIDeactivate() {
  const auto site = m_pInPlaceSite;
  if (!std::exchange(m_bUIActive, false) || !site) return S_OK;
  Surroundings(*site).SetActiveObject(nullptr);
  site->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP InPlaceObject::InPlaceDeactivate() {
  const CComPtr2<InPlaceObject> keepAlive(this);
  UIDeactivate();
  const auto site = std::move(m_pInPlaceSite);
  if (!site) return S_OK;
  if (m_hWnd) DestroyWindow(m_hWnd);
  site->OnInPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP InPlaceObject::OnDocWindowActivate(BOOL activate) {
  return activate ? S_OK : UIDeactivate();
}

STDMETHODIMP InPlaceObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_hWnd;
  return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP InPlaceObject::SetObjectRects(const RECT* position, const RECT* clip) {
  if (!position || !clip) return E_POINTER;
  if (!m_hWnd) return S_OK;
  RECT visible;
  const bool clipped = IntersectRect(&visible, position, clip) && !EqualRect(&visible, position);
  OffsetRect(&visible, -position->left, -position->top);
  SetWindowRgn(m_hWnd, clipped ? CreateRectRgnIndirect(&visible) : nullptr, TRUE);
  SetWindowPos(m_hWnd, nullptr, position->left, position->top, position->right - position->left,
               position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

void InPlaceObject::ReportFocus(bool hasFocus) {
  if (const auto site = QueryAs<IOleControlSite>(m_pInPlaceSite.Get())) site->OnFocus(hasFocus);
}

LRESULT InPlaceObject::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = m_hWnd;
  switch (message) {
    case WM_MOUSEACTIVATE:
      UIActivate();
      break;
    case WM_SETFOCUS:
      UIActivate();
      ReportFocus(true);
      break;
    case WM_KILLFOCUS:
      if (!IsChild(window, reinterpret_cast<HWND>(wParam))) ReportFocus(false);
      break;
    case WM_NCDESTROY:
      m_hWnd = nullptr;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK InPlaceObject::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  // Counted, since the container may let go of the control while it handles an event.
  const CComPtr2 object(WindowOwner<InPlaceObject>(window, message, lParam));
  if (!object) return DefWindowProcA(window, message, wParam, lParam);
  object->m_hWnd = window;
  return GuardedOr<LRESULT>(0, [&] { return object->HandleMessage(message, wParam, lParam); });
}

}  // namespace talmic
