// Window classes whose windows each belong to an object.
#pragma once

#include <windows.h>

namespace talmic {

// Owns a registration. A class that outlived the library would point at unloaded code.
class WindowClass {
 public:
  // A failure shows when a window of the class is made.
  explicit WindowClass(const WNDCLASSA& description)
      : m_pszName(description.lpszClassName), m_hInstance(description.hInstance) {
    RegisterClassA(&description);
  }
  WindowClass(const WindowClass&) = delete;
  ~WindowClass() { UnregisterClassA(m_pszName, m_hInstance); }

  const char* Name() const { return m_pszName; }

 private:
  const char* m_pszName;
  HINSTANCE m_hInstance;
};

// For a window procedure: the object that was the window's creation parameter. Null for the
// messages that come before WM_NCCREATE, and once the window's user data has been cleared.
template <class Owner>
Owner* WindowOwner(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    void* owner = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace talmic
