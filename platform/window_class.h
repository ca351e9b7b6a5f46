// The owner of a window class. A class that outlived the library would point at unloaded code.
#pragma once

#include <windows.h>

namespace talmic {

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

}  // namespace talmic
