// What the core and the exports need of the editor's edit window, which lies in a higher layer.
#pragma once

#include "talmic.h"

namespace talmic {

class EditWindowLink {
 public:
  virtual bool IsEditWindow(HWND window) const = 0;

  // Selects an error's text; the line counts from 0.
  virtual void ShowErrorPosition(HWND window, int line, int column, int length) const = 0;

 protected:
  ~EditWindowLink() = default;
};

// Set when the library is loaded.
inline const EditWindowLink* g_pEditWindowLink = nullptr;

}  // namespace talmic
