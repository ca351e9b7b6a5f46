// Turns a user dialog's messages into calls of its dialog function or its event procedures.

#include "platform/bstr.h"
#include "platform/scope.h"
#include "platform/variant.h"
#include "runtime/dialog/user_dialog.h"

namespace talmic {
namespace {

// The value that comes with a click on OK or Cancel. Push button n comes as kCancelClick + n.
constexpr int kOkClick = 1;
constexpr int kCancelClick = 2;

// The notification codes that mean the same for different window classes.
struct Notifications {
  static constexpr int kNever = -1;

  int gotFocus = kNever;
  int lostFocus = kNever;
  int selected = kNever;
  int edited = kNever;
};

bool ClosesDialog(ControlKind kind) {
  return kind == ControlKind::OkButton || kind == ControlKind::CancelButton ||
         kind == ControlKind::PushButton;
}

bool IsButton(ControlKind kind) {
  return ClosesDialog(kind) || kind == ControlKind::CheckBox || kind == ControlKind::OptionButton;
}

Notifications NotificationsOf(const Control& control) {
  if (IsButton(control.Kind())) return {BN_SETFOCUS, BN_KILLFOCUS};
  if (control.IsCombo()) return {CBN_SETFOCUS, CBN_KILLFOCUS, CBN_SELCHANGE, CBN_EDITCHANGE};
  if (control.HasItems()) return {LBN_SETFOCUS, LBN_KILLFOCUS, LBN_SELCHANGE};
  if (control.Kind() != ControlKind::TextBox) return {};
  return {.gotFocus = EN_SETFOCUS, .lostFocus = EN_KILLFOCUS, .edited = EN_CHANGE};
}

// Empty for an action that forms have no procedure for.
std::wstring EventProcedureName(std::wstring_view control, DialogAction action) {
  switch (action) {
    case DialogAction::Load:
      return L"Form_Load";
    case DialogAction::Click:
      return std::wstring(control) + L"_Click";
    case DialogAction::Change:
      return std::wstring(control) + L"_Change";
    case DialogAction::Focus:
      return std::wstring(control) + L"_GotFocus";
    default:
      return {};
  }
}

}  // namespace

BOOL UserDialog::HandleMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_COMMAND:
      wParam == IDCANCEL ? OnEscape() : OnCommand(ControlId::From(LOWORD(wParam)), HIWORD(wParam));
      break;
    case WM_SYSCOMMAND:
      return wParam == SC_CLOSE && EndDialog(m_window, kCancelResult);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnFocusMoved(reinterpret_cast<HWND>(wParam), message == WM_SETFOCUS);
      break;
    case WM_MOVE:
      FireDialogEvent(L"", DialogAction::Move, message);
      break;
    case WM_ENTERIDLE:
      FireDialogEvent(L"", DialogAction::Idle, message);
      break;
    case WM_DESTROY:
      Abandon();
      break;
  }
  return FALSE;
}

void UserDialog::OnCommand(ControlId id, WORD code) {
  const HWND window = GetDlgItem(m_window, id.ToWord());
  if (!window) return;
  const Control control(m_ctx, window);
  const Notifications means = NotificationsOf(control);
  if (code == means.gotFocus) {
    Fire(control, DialogAction::Focus, m_nDlgFocusIndex);
  } else if (code == means.lostFocus) {
    m_nDlgFocusIndex = id.index;
  } else if (code == means.selected) {
    Fire(control, DialogAction::Click, control.Selection());
  } else if (code == means.edited) {
    Fire(control, DialogAction::Change, control.Text().size());
  } else if (code == BN_CLICKED && IsButton(id.kind)) {
    OnClick(control);
  } else if (code != BN_DBLCLK && ClosesDialog(id.kind)) {
    EndDialog(m_window, EntryOf(control).value);
  }
}

void UserDialog::OnClick(const Control& button) {
  const int value = EntryOf(button).value;
  switch (button.Kind()) {
    case ControlKind::CheckBox:
      Fire(button, DialogAction::Click, button.Number());
      break;
    case ControlKind::OptionButton:
      StoreInGroup(button, ControlKind::OptionGroup, value);
      Fire(button, DialogAction::Click, value);
      break;
    case ControlKind::CancelButton:
      Fire(button, DialogAction::Click, kCancelClick);
      EndDialog(m_window, kCancelResult);
      break;
    default:
      Accept(button, value);
  }
}

// OK and the push buttons hand the values over first, whether or not the dialog then closes.
void UserDialog::Accept(const Control& button, int result) {
  const bool isOk = button.Kind() == ControlKind::OkButton;
  EnumChildWindows(m_window, EnterProc, reinterpret_cast<LPARAM>(this));
  if (!isOk) StoreInGroup(button, ControlKind::ButtonGroup, result - 1);
  const bool staysOpen = Fire(button, DialogAction::Click, isOk ? kOkClick : kCancelClick + result);
  if (!staysOpen) EndDialog(m_window, result);
}

void UserDialog::OnEscape() {
  const auto cancel = FindControl(
      [](const Control& control) { return control.Kind() == ControlKind::CancelButton; });
  const std::wstring_view name = cancel ? NameOf(cancel->Id().index) : L"";
  if (!FireDialogEvent(name, DialogAction::Click, kCancelClick)) EndDialog(m_window, kCancelResult);
}

// The dialog's own window has gained the focus from `other`, or lost it to that.
void UserDialog::OnFocusMoved(HWND other, bool gained) {
  if (m_nDlgFocusIndex == 0) return;
  if (const auto control = ControlWith(other)) {
    Fire(*control, DialogAction::Focus, gained ? control->Id().index : m_nDlgFocusIndex);
  } else if (gained) {
    return;
  } else {
    FireDialogEvent(L"", DialogAction::Focus, m_nDlgFocusIndex);
  }
  m_nDlgFocusIndex = 0;
}

bool UserDialog::Fire(const Control& control, DialogAction action, int value) {
  return FireDialogEvent(NameOf(control.Id().index), action, value);
}

// Tells the script, and answers whether it wants the dialog to stay open.
bool UserDialog::FireDialogEvent(std::wstring_view control, DialogAction action, int value) {
  if (m_ctx.Status() != S_OK) return false;
  if (m_info.bEventMode) {
    const SymbolRecord* procedure = m_ctx.symbols.Lookup(EventProcedureName(control, action));
    return !procedure || CallScript(procedure->nSelf, nullptr);
  }
  if (m_info.nDialogFunction < 0) return false;

  const Bstr name(control);
  VARIANT lastToFirst[] = {{.vt = VT_I2, .iVal = static_cast<SHORT>(value)},
                           {.vt = VT_I2, .iVal = static_cast<SHORT>(action)},
                           {.vt = VT_BSTR, .bstrVal = name.Get()}};
  DISPPARAMS arguments{.rgvarg = lastToFirst, .cArgs = std::size(lastToFirst)};
  return CallScript(m_info.nDialogFunction, &arguments);
}

bool UserDialog::CallScript(int symbol, DISPPARAMS* arguments) {
  const ScopedValue current(m_ctx.hwndDialog, m_window);
  // What fails after the call fails at the statement that shows the dialog.
  const ScopedValue piece(m_ctx.nCurrentPiece, m_ctx.nCurrentPiece);
  const ScopedValue line(m_ctx.nLine, m_ctx.nLine);
  OwnedVariant answer;
  const HRESULT hr = m_ctx.program.CallProcedureByEntry(symbol, arguments, &answer);
  // What ended the procedure early, an error or End, ends the code that waits for the dialog too.
  if (hr != E_SCRIPT_NO_PROCEDURE && m_ctx.Status() == S_OK) m_ctx.SetStatus(hr);
  return answer.vt == VT_I2 ? answer.iVal != 0 : m_info.bEventMode;
}

}  // namespace talmic
