// The editor application's main window: a menu and two bars around one edit window.
#pragma once

#include <optional>

#include "editor/app/current_file.h"
#include "editor/app/frame_bars.h"
#include "platform/com_ptr.h"
#include "talmic.h"

namespace talmic {

class EditorFrame {
 public:
  // `library` has the host's names for the edit window, and may be null.
  EditorFrame(ScriptEditorParams& params, CComPtr2<ITypeLib> library);
  EditorFrame(const EditorFrame&) = delete;
  ~EditorFrame();

  // Shows the window and runs the thread's message loop until it is closed. The result is the
  // loop's exit code, or E_FAIL when there is no window.
  HRESULT Run(int showCommand);

 private:
  static LRESULT CALLBACK EditorFrameWndProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool EditorOnCreate();
  void EditorOnDestroy();
  void EditorOnSize();
  void EditorOnNotify(NMHDR& header);
  void EditorOnInitMenuPopup(HMENU popup);
  HRESULT EditorOnCommand(UINT command);
  void UpdateEditMenu(HMENU menu);
  void CheckToolbarItem();
  void ShowAboutBox();

  ScriptEditorParams& m_params;
  CComPtr2<ITypeLib> m_pTypeLib;
  HWND m_hWnd = nullptr;
  HWND m_hEdit = nullptr;
  FrameBars m_bars;
  std::optional<CurrentFile> m_file;  // from the end of WM_CREATE on
};

}  // namespace talmic
