// Owners of what drawing and measuring borrow from Windows.
#pragma once

#include <windows.h>

namespace talmic {

// The device context of a window's client area.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
  WindowDC(const WindowDC&) = delete;
  ~WindowDC() { ReleaseDC(m_window, m_dc); }

  operator HDC() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
};

// Keeps a font or a brush selected for the time of the scope.
class [[nodiscard]] SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  ~SelectedObject() { SelectObject(m_dc, m_previous); }

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

}  // namespace talmic
