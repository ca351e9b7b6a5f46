// One control of a running user dialog.
#pragma once

#include <string>

#include "core/context.h"
#include "core/values/dialog_info.h"

namespace talmic {

// Hides which messages a kind answers, and whether they carry ANSI or wide text.
class Control {
 public:
  Control(Context& ctx, HWND window)
      : m_ctx(ctx), m_window(window), m_id(ControlId::From(GetDlgCtrlID(window))) {}

  HWND Window() const { return m_window; }
  ControlId Id() const { return m_id; }
  ControlKind Kind() const { return m_id.kind; }
  bool IsCombo() const;
  bool HasItems() const { return IsCombo() || Kind() == ControlKind::ListBox; }

  std::wstring Text() const;
  void SetText(const std::wstring& text) const;

  // Whether a check box or an option button is checked; which item a list has selected.
  bool HasNumber() const;
  int16_t Number() const;
  int16_t SetCheck(int state) const { return Send(BM_SETCHECK, state); }

  // For a control with items.
  int16_t ItemCount() const { return SendToList(CB_GETCOUNT, LB_GETCOUNT); }
  int16_t Selection() const { return SendToList(CB_GETCURSEL, LB_GETCURSEL); }
  void Select(int item) const { SendToList(CB_SETCURSEL, LB_SETCURSEL, item); }
  void RemoveItems() const { SendToList(CB_RESETCONTENT, LB_RESETCONTENT); }

  // Adds the array's elements that are not empty, and says how many it looked at.
  size_t AddItems(const Variable& array) const;

  // Of a list box; empty when nothing is selected.
  std::wstring SelectedText() const;

  // A picture shows the bitmap in `file`, or nothing when that cannot be read.
  void SetPicture(const std::wstring& file) const;
  void RemovePicture() const { ShowBitmap(nullptr); }

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, const void* data = nullptr) const;
  LRESULT SendToList(UINT toCombo, UINT toListBox, WPARAM wParam = 0) const;
  void SendText(UINT message, const std::wstring& text) const;
  std::wstring ReceiveText(UINT message, WPARAM wParam, size_t length) const;
  void ShowBitmap(HANDLE bitmap) const;

  Context& m_ctx;
  HWND m_window;
  ControlId m_id;
};

}  // namespace talmic
