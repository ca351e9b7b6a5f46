// The dialog of the InputBox built-in.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace talmic {

struct InputBoxDialog {
  // Runs the dialog modally, and fails only when it cannot be shown.
  HRESULT Show(HWND owner);

  bool bAnsi;
  std::wstring prompt;
  std::wstring title;
  std::wstring answer;  // first the default, then what was typed; empty after Cancel

  // In pixels of the screen. Without one the dialog stays where its template puts it.
  std::optional<int> x;
  std::optional<int> y;
};

}  // namespace talmic
