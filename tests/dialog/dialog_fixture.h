// Runs a script that shows a dialog, and plays its user.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/desktop.h"
#include "tests/support/script.h"

namespace talmic::test {

class DialogTest : public testing::Test {
 protected:
  // `user` works the script's one dialog and closes it. Gives what the script printed.
  std::string Show(const std::string& text, std::function<void()> user) {
    OnNextDialog([this, user](HWND shown) {
      window = shown;
      user();
    });
    result = fromImage ? RunImage(text) : script.Run(text);
    EXPECT_TRUE(script.errors.empty() || expectsError) << script.LastError();
    return script.Output();
  }

  // The control on the definition's line `index`, counted from 0.
  HWND At(int index) const {
    HWND child = GetTopWindow(window);
    while (child && LOBYTE(GetDlgCtrlID(child)) != index) child = GetWindow(child, GW_HWNDNEXT);
    return child;
  }

  void Press(const std::string& text) const { Click(FindChild(window, text)); }
  void PressKey(WPARAM key) const { PostMessageA(At(0), WM_KEYDOWN, key, 0); }

  // A control's position and size in dialog units are these.
  bool Occupies(HWND control, int x, int y, int width, int height) const {
    RECT expected{x, y, x + width, y + height};
    RECT actual;
    MapDialogRect(window, &expected);
    GetWindowRect(control, &actual);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
    return actual.left == expected.left && actual.top == expected.top &&
           std::abs(actual.right - expected.right) <= 1 &&
           std::abs(actual.bottom - expected.bottom) <= 1;
  }

  Script script;
  HWND window = nullptr;
  HRESULT result = S_OK;
  bool expectsError = false;
  bool fromImage = false;  // the script runs from its compiled image

 private:
  HRESULT RunImage(const std::string& text) {
    Script source;
    HRESULT hr = source.Compile(text);
    DWORD size = 0;
    if (SUCCEEDED(hr)) hr = talGetCompiledCodeSize(source, &size);
    std::string image(size, '\0');
    if (SUCCEEDED(hr)) hr = talGetCompiledCode(source, image.data(), size);
    if (SUCCEEDED(hr)) hr = talSetCompiledCode(script, image.data());
    return FAILED(hr) ? hr : talExecute(script);
  }
};

// Runs each of its tests from the source and from the compiled image.
class SourceAndImage : public DialogTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { fromImage = GetParam(); }
};

inline std::string SourceOrImage(const testing::TestParamInfo<bool>& info) {
  return info.param ? "FromImage" : "FromSource";
}

}  // namespace talmic::test
