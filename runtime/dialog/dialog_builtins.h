// The built-ins of user dialogs. Those that begin with Dlg act on the dialog whose event is being
// handled, and take a control by its index or its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/builtin.h"

namespace talmic::builtins {

int16_t Dialog(Context& ctx, DialogBlock dialog);
int32_t DlgHWND(Context& ctx);
int32_t DlgControlHWND(Context& ctx, Variable* control);
int16_t DlgControlID(Context& ctx, std::wstring_view name);
int16_t DlgEnable(Context& ctx, Variable* control, Variable* state);
int16_t DlgVisible(Context& ctx, Variable* control, Variable* state);
std::wstring DlgFocus(BuiltinCall& call);
std::wstring DlgText(Context& ctx, Variable* control, const std::optional<std::wstring>& text);
int16_t DlgValue(BuiltinCall& call, Variable* control);
int16_t DlgListBoxArray(BuiltinCall& call, Variable* control);
void DlgSetPicture(Context& ctx, Variable* control, const SystemName& file);

}  // namespace talmic::builtins
