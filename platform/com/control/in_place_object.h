// A control's window in its container: in-place and UI activation, placement and focus.
#pragma once

#include <ocidl.h>

#include "platform/com/object.h"

namespace talmic {

// Always has a window while it is active; it never goes windowless.
class InPlaceObject
    : public ComObject<Chain<IOleInPlaceObjectWindowless, IOleInPlaceObject, IOleWindow>,
                       IOleInPlaceActiveObject> {
 public:
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(const RECT* position, const RECT* clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }

  STDMETHODIMP OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
  STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

 protected:
  ~InPlaceObject() override;

  // Makes the window if there is none, and shows it.
  HRESULT InPlaceActivate(IOleClientSite* clientSite);

  // Makes an in-place active control the container's active object, and gives it the focus.
  HRESULT UIActivate();

  // The window's procedure. A control adds its own messages and passes the rest on to this.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Null while there is none.
  HWND Window() const { return m_hWnd; }

 private:
  struct Surroundings;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HRESULT OpenWindow(IOleInPlaceSite& site);
  void ReportFocus(bool hasFocus);

  HWND m_hWnd = nullptr;
  CComPtr2<IOleInPlaceSite> m_pInPlaceSite;  // set while in-place active
  bool m_bUIActive = false;
};

}  // namespace talmic
