// A user dialog while it is on screen: what ties its controls and their events to the script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/guard.h"
#include "runtime/dialog/control.h"

namespace talmic {

// What the dialog function is told has happened.
enum class DialogAction : int16_t { Load = 1, Click, Change, Focus, Idle, Move };

// Lives for one call of Dialog. Its DialogInfo may come from a damaged image, so every index taken
// from there is checked.
class UserDialog {
 public:
  UserDialog(Context& ctx, const DialogInfo& info) : m_ctx(ctx), m_info(info) {}

  // The dialog behind a window; null for any other window, and once an error has closed it.
  static UserDialog* Of(HWND window);

  // Runs the dialog and answers with the result of the button that closed it.
  int16_t Show();

  // A control's name is its field, or else the text of its button.
  std::wstring_view NameOf(size_t index) const;
  std::optional<size_t> IndexOf(std::wstring_view name) const;
  std::optional<Control> ControlAt(size_t index) const;

  // The control that `window` is, or is a part of, like the edit in a combo box.
  std::optional<Control> ControlWith(HWND window) const;

  // The bodies of the three exported procedures.
  void Open(HWND window);
  BOOL HandleMessage(UINT message, WPARAM wParam);
  void FillControl(HWND child);
  void StoreControl(HWND child);

  // Runs `body` for a caller that no exception may reach; FALSE once the script must stop.
  template <typename Body>
  BOOL Guard(Body body) {
    // Messages also arrive while an error is on display that the script may yet handle.
    const HRESULT before = m_ctx.Status();
    m_ctx.Check(Guarded([&] { return body(), S_OK; }));
    if (m_ctx.Status() == before) return TRUE;
    Abandon();
    return FALSE;
  }

 private:
  // Events (dialog_events.cpp).
  void OnCommand(ControlId id, WORD code);
  void OnClick(const Control& button);
  void Accept(const Control& button, int result);
  void OnEscape();
  void OnFocusMoved(HWND other, bool gained);
  bool FireDialogEvent(std::wstring_view control, DialogAction action, int value);
  bool Fire(const Control& control, DialogAction action, int value);
  bool CallScript(int symbol, DISPPARAMS* arguments);

  // The first control that `matches`.
  template <typename Predicate>
  std::optional<Control> FindControl(Predicate matches) const {
    for (HWND child = GetTopWindow(m_window); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (const Control control(m_ctx, child); matches(control)) return control;
    }
    return std::nullopt;
  }

  // Values (user_dialog.cpp).
  const DialogEntry& EntryOf(const Control& control) const;
  Variable* CellAt(int slot) const;
  Value FieldOf(const Control& control) const;
  void StoreField(const Control& control, const Value& value) const;
  int16_t StartingChoice(const Control& control) const;
  void StoreInGroup(const Control& button, ControlKind groupKind, int16_t value) const;
  std::optional<std::wstring> VariableCaption(const Control& control) const;
  void Abandon();

  Context& m_ctx;
  const DialogInfo& m_info;
  HWND m_window = nullptr;
  int m_nDlgFocusIndex = 0;         // of the control that lost the focus last
  int16_t m_nOptionGroupValue = 0;  // while the controls are filled: of the latest group
};

}  // namespace talmic

// The dialog procedure, and the callbacks that fill the controls and read them back. The LPARAM of
// each is the UserDialog.
extern "C" {
INT_PTR CALLBACK DynDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK InitDlgProc(HWND child, LPARAM dialog);
BOOL CALLBACK EnterProc(HWND child, LPARAM dialog);
}
