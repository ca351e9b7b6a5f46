// Showing a user dialog, and moving values between its controls and the script's fields.

#include "runtime/dialog/user_dialog.h"

#include "platform/scope.h"

namespace talmic {
namespace {

constexpr char kDialogProperty[] = "DLGINFO";

// The timers do nothing but keep the message loop turning, so that owners hear of idle time.
constexpr UINT kThreadTimerMs = 5000;
constexpr UINT kDialogTimerMs = 100;
constexpr UINT_PTR kDialogTimer = 0;

}  // namespace

UserDialog* UserDialog::Of(HWND window) {
  return static_cast<UserDialog*>(GetPropA(window, kDialogProperty));
}

int16_t UserDialog::Show() {
  const UINT_PTR timer = SetTimer(nullptr, 0, kThreadTimerMs, nullptr);
  const OnExit stopTimer([&] { KillTimer(nullptr, timer); });

  const auto show = m_ctx.bAnsi ? DialogBoxIndirectParamA : DialogBoxIndirectParamW;
  const INT_PTR result =
      show(m_ctx.hInstance, reinterpret_cast<const DLGTEMPLATE*>(m_info.dialogTemplate.data()),
           m_ctx.hwndOwner, DynDialogProc, reinterpret_cast<LPARAM>(this));
  if (m_window) return result;
  // The result of a dialog that could not be made is that of the OK button.
  m_ctx.RaiseRuntimeError(RuntimeError::CannotPerform);
  return kCancelResult;
}

void UserDialog::Open(HWND window) {
  m_window = window;
  if (!SetPropA(window, kDialogProperty, this)) throw std::bad_alloc();
  const Control frame(m_ctx, window);
  if (const auto title = VariableCaption(frame)) frame.SetText(*title);
  EnumChildWindows(window, InitDlgProc, reinterpret_cast<LPARAM>(this));
  FireDialogEvent(L"", DialogAction::Load, 0);
  if (m_ctx.Status() != S_OK) return;
  SetForegroundWindow(window);
  SetTimer(window, kDialogTimer, kDialogTimerMs, nullptr);
}

// Closes the dialog without another word to the script.
void UserDialog::Abandon() {
  for (HWND child = GetTopWindow(m_window); child; child = GetWindow(child, GW_HWNDNEXT)) {
    Control(m_ctx, child).RemovePicture();
  }
  RemovePropA(m_window, kDialogProperty);
  KillTimer(m_window, kDialogTimer);
  EndDialog(m_window, kCancelResult);
}

std::wstring_view UserDialog::NameOf(size_t index) const {
  const int symbol = index < m_info.entries.size() ? m_info.entries[index].name : kNoSymbol;
  return symbol > 0 && m_ctx.symbols.Contains(symbol) ? m_ctx.symbols[symbol].Unquoted() : L"";
}

std::optional<size_t> UserDialog::IndexOf(std::wstring_view name) const {
  for (size_t index = 0; index < m_info.entries.size() && !name.empty(); ++index) {
    if (IsSameName(NameOf(index), name)) return index;
  }
  return std::nullopt;
}

std::optional<Control> UserDialog::ControlAt(size_t index) const {
  return FindControl([&](const Control& control) { return control.Id().index == index; });
}

std::optional<Control> UserDialog::ControlWith(HWND window) const {
  return FindControl([&](const Control& control) {
    return control.Window() == window || IsChild(control.Window(), window);
  });
}

void UserDialog::FillControl(HWND child) {
  // The edit and the list inside a combo box have identifiers that look like ours.
  if (GetParent(child) != m_window) return;
  const Control control(m_ctx, child);
  const auto caption = VariableCaption(control);
  if (caption) control.SetText(*caption);
  if (const Variable* items = control.HasItems() ? CellAt(EntryOf(control).value) : nullptr) {
    control.AddItems(*items);
  }

  using enum ControlKind;
  switch (control.Kind()) {
    case ButtonGroup:
    case OptionGroup:
      m_nOptionGroupValue = StartingChoice(control);
      break;
    case OptionButton:
      control.SetCheck(EntryOf(control).value == m_nOptionGroupValue);
      break;
    case CheckBox:
      control.SetCheck(FieldOf(control).ToInteger(m_ctx));
      break;
    case DropListBox:
    case ListBox:
      control.Select(StartingChoice(control));
      break;
    case ComboBox:
    case DropComboBox:
    case TextBox:
      control.SetText(FieldOf(control).ToString(m_ctx).Copy());
      break;
    case Picture:
      control.SetPicture(caption.value_or(control.Text()));
      break;
    default:
      break;
  }
}

void UserDialog::StoreControl(HWND child) {
  if (GetParent(child) != m_window) return;
  const Control control(m_ctx, child);
  if (control.HasNumber()) {
    StoreField(control, Value::Integer(control.Number()));
  } else if (control.IsCombo() || control.Kind() == ControlKind::TextBox) {
    StoreField(control, Value::Chars(control.Text()));
  }
}

const DialogEntry& UserDialog::EntryOf(const Control& control) const {
  static constexpr DialogEntry kUnbound;
  const size_t index = control.Id().index;
  return index < m_info.entries.size() ? m_info.entries[index] : kUnbound;
}

Variable* UserDialog::CellAt(int slot) const {
  return slot > 0 && slot < m_ctx.store.Count() ? &m_ctx.program.CellOf(slot).Resolve() : nullptr;
}

Value UserDialog::FieldOf(const Control& control) const {
  const Variable* field = CellAt(EntryOf(control).variable);
  return field ? field->Read() : Value();
}

void UserDialog::StoreField(const Control& control, const Value& value) const {
  if (Variable* field = CellAt(EntryOf(control).variable)) field->Assign(m_ctx, value);
}

// A field that was never set becomes the number of the first choice.
int16_t UserDialog::StartingChoice(const Control& control) const {
  const int16_t choice = FieldOf(control).ToInteger(m_ctx);
  if (choice == 0 && !m_ctx.Failed()) StoreField(control, Value::Integer(0));
  return choice;
}

// A button's group is the control in front of the run of buttons that it stands in.
void UserDialog::StoreInGroup(const Control& button, ControlKind groupKind, int16_t value) const {
  HWND window = button.Window();
  for (size_t step = 0; step < m_info.entries.size(); ++step) {
    window = GetNextDlgGroupItem(m_window, window, TRUE);
    const Control previous(m_ctx, window);
    if (window && previous.Kind() == groupKind) StoreField(previous, Value::Integer(value));
    if (previous.Kind() != button.Kind()) return;
  }
}

// None when the definition gave the text itself.
std::optional<std::wstring> UserDialog::VariableCaption(const Control& control) const {
  const std::optional<int> slot = PlaceholderSlot(control.Text());
  const Variable* variable = slot ? CellAt(*slot) : nullptr;
  return variable ? std::optional(variable->ToString(m_ctx).Copy()) : std::nullopt;
}

}  // namespace talmic

using namespace talmic;

INT_PTR CALLBACK DynDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    UserDialog& dialog = *reinterpret_cast<UserDialog*>(lParam);
    return dialog.Guard([&] { dialog.Open(window); });
  }
  UserDialog* dialog = UserDialog::Of(window);
  BOOL handled = FALSE;
  if (dialog) dialog->Guard([&] { handled = dialog->HandleMessage(message, wParam); });
  return handled;
}

BOOL CALLBACK InitDlgProc(HWND child, LPARAM parameter) {
  UserDialog& dialog = *reinterpret_cast<UserDialog*>(parameter);
  return dialog.Guard([&] { dialog.FillControl(child); });
}

BOOL CALLBACK EnterProc(HWND child, LPARAM parameter) {
  UserDialog& dialog = *reinterpret_cast<UserDialog*>(parameter);
  return dialog.Guard([&] { dialog.StoreControl(child); });
}
