/*
 * Lets a script inspect and change the controls of the dialog whose event it is handling.
 * UserDialog sets hwndDialog while it calls the script, and FindControl uses it to turn an index
 * or a name into a Control. Where no dialog or control is found, the functions mostly do nothing
 * and return a neutral value such as 0 or an empty text. Dialog is the exception: it shows a new
 * dialog and returns its result.
 */
#include "runtime/dialog/dialog_builtins.h"

#include "runtime/dialog/user_dialog.h"

namespace talmic::builtins {
namespace {

// Only an omitted argument raises an error here. Integer and Long keys are indexes and a String is
// a name; a key of another type, even a Double with a whole value, finds nothing.
std::optional<Control> FindControl(Context& ctx, const Variable* control) {
  if (!control) {
    ctx.RaiseRuntimeError(RuntimeError::InvalidCall);
    return std::nullopt;
  }
  const UserDialog* dialog = UserDialog::Of(ctx.hwndDialog);
  if (!dialog) return std::nullopt;
  const Value key = control->Read();
  if (key.type == VT_I2 || key.type == VT_I4) return dialog->ControlAt(key.lVal);
  const auto index = key.type == VT_BSTR ? dialog->IndexOf(key.View()) : std::nullopt;
  return index ? dialog->ControlAt(*index) : std::nullopt;
}

// Sets a control's state, or without one turns it round, and answers with the state negated.
int16_t Switch(Context& ctx, Variable* control, Variable* state, bool isOn(HWND),
               void set(HWND, bool)) {
  const auto found = FindControl(ctx, control);
  // Without a state, a missing control gives 0. Converting a given state can fail, so the window
  // is changed only after the check below.
  const int16_t on = state ? state->ToInteger(ctx) : found && !isOn(found->Window());
  if (found && !ctx.Failed()) set(found->Window(), on);
  // Turning a disabled control on gives 1 and so answers -1, the script's True; a given True, -1,
  // answers 1.
  return -on;
}

// These built-ins are registered with the control alone.
Variable* SecondArgument(const BuiltinCall& call) {
  return call.args.size() > 1 ? call.args[1] : nullptr;
}

}  // namespace

int16_t Dialog(Context& ctx, DialogBlock dialog) {
  const DialogInfo* info = dialog.cell ? dialog.cell->GetDialog() : nullptr;
  if (info) return UserDialog(ctx, *info).Show();
  ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  return kCancelResult;
}

// Window handles have only 32 significant bits, even in 64-bit processes, so a Long can hold one.
int32_t DlgHWND(Context& ctx) { return HandleToLong(ctx.hwndDialog); }

int32_t DlgControlHWND(Context& ctx, Variable* control) {
  const auto found = FindControl(ctx, control);
  return found ? HandleToLong(found->Window()) : 0;
}

int16_t DlgControlID(Context& ctx, std::wstring_view name) {
  const UserDialog* dialog = UserDialog::Of(ctx.hwndDialog);
  const auto index = dialog ? dialog->IndexOf(name) : std::nullopt;
  // An unknown name answers -1 and raises no error.
  return index ? *index : -1;
}

int16_t DlgEnable(Context& ctx, Variable* control, Variable* state) {
  const auto isEnabled = [](HWND window) -> bool { return IsWindowEnabled(window); };
  const auto enable = [](HWND window, bool on) { EnableWindow(window, on); };
  return Switch(ctx, control, state, isEnabled, enable);
}

int16_t DlgVisible(Context& ctx, Variable* control, Variable* state) {
  // The control's own style counts: while the dialog loads, none of it is on screen.
  const auto isVisible = [](HWND window) -> bool {
    return GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE;
  };
  // SW_SHOWNA shows the control without activating it.
  const auto show = [](HWND window, bool on) { ShowWindow(window, on ? SW_SHOWNA : SW_HIDE); };
  return Switch(ctx, control, state, isVisible, show);
}

std::wstring DlgFocus(BuiltinCall& call) {
  Context& ctx = call.ctx;
  const auto wanted = call.args.empty() ? std::nullopt : FindControl(ctx, call.args[0]);
  // SetFocus sends its notifications before it returns, so the script's focus event may run inside
  // this call. The focus is therefore read afterwards, and the answer names the control that
  // really has it, even if Windows refused the move.
  if (wanted) SetFocus(wanted->Window());

  const UserDialog* dialog = UserDialog::Of(ctx.hwndDialog);
  const auto focus = dialog ? dialog->ControlWith(GetFocus()) : std::nullopt;
  return focus ? std::wstring(dialog->NameOf(focus->Id().index)) : std::wstring();
}

std::wstring DlgText(Context& ctx, Variable* control, const std::optional<std::wstring>& text) {
  const std::wstring given = text.value_or(std::wstring());
  const auto found = FindControl(ctx, control);
  if (!found) return given;
  // A list box keeps its choice in its items, not in its window text.
  if (!text) return found->Kind() == ControlKind::ListBox ? found->SelectedText() : found->Text();
  found->SetText(given);
  return given;
}

int16_t DlgValue(BuiltinCall& call, Variable* control) {
  const auto found = FindControl(call.ctx, control);
  if (!found) return 0;
  const Variable* value = SecondArgument(call);
  if (value) return found->SetCheck(value->ToInteger(call.ctx));
  // Kinds whose value is a text, such as a text box or a combo box with an edit field, answer 0.
  return found->HasNumber() ? found->Number() : 0;
}

int16_t DlgListBoxArray(BuiltinCall& call, Variable* control) {
  const auto list = FindControl(call.ctx, control);
  if (!list || !list->HasItems()) return 0;
  const Variable* items = SecondArgument(call);
  if (!items) return list->ItemCount();
  // A second argument that is no array leaves the list as it was; the old items go only once there
  // is something to replace them.
  if (!items->IsArray()) return 0;

  list->RemoveItems();
  const size_t count = list->AddItems(*items);
  // Selects the first item in a list box or drop-down list, but not in a combo box with an edit
  // field, where that would overwrite the text.
  if (list->HasNumber()) list->Select(0);
  // Counts the empty elements that were skipped, so it can exceed the number of items now in the
  // list.
  return count;
}

void DlgSetPicture(Context& ctx, Variable* control, const SystemName& file) {
  if (const auto picture = FindControl(ctx, control)) picture->SetPicture(file.text);
}

}  // namespace talmic::builtins
