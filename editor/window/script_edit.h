// The script edit window: a rich edit that knows the language, with a margin for marks.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/window/edit_messages.h"
#include "editor/window/indicators.h"
#include "platform/com_ptr.h"
#include "platform/rich_text.h"

namespace talmic {

// What an edit window adds to the rich edit. All of it belongs to the window's thread.
class CScriptEdit : public std::enable_shared_from_this<CScriptEdit> {
 public:
  CScriptEdit(HWND window, WNDPROC baseProc);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Popups below the text being typed (call_tip.cpp, member_list.cpp).
  void HidePopups();
  POINT PointBelow(int position);  // client coordinates of a character's bottom left corner
  std::wstring FindCallTip(std::wstring_view name);  // of a built-in, else of a host function
  void UpdateCallTip(UINT colorFlags);               // after each key stroke
  void ShowMemberList();
  void FollowWordInMemberList();  // after each key stroke, while the list shows
  void InsertSelectedMember();
  void OnCommand(WPARAM wParam);

  HWND m_hWnd;
  RichText m_text;
  CComPtr2<ITypeComp> m_pTypeComp;  // the host's functions
  HWND m_hCallTip = nullptr;
  HWND m_hMemberList = nullptr;
};

// Null unless the window is an edit window of this library.
std::shared_ptr<CScriptEdit> GetScriptEdit(HWND window);

// Unregisters the window class when the library is unloaded.
void TermTalmicEdit();

}  // namespace talmic
