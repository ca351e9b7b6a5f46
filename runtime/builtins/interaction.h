// The built-ins that turn to the host, the user and the desktop.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

// Hands the host one line: the texts of all arguments, joined by blanks.
void Print(BuiltinCall& call);

void Beep();
int16_t MsgBox(Context& ctx, const std::wstring& prompt, int16_t buttons,
               const std::optional<std::wstring>& title);

// The position is in pixels of the screen.
std::wstring InputBox(Context& ctx, const std::wstring& prompt,
                      const std::optional<std::wstring>& title, const std::wstring& answer,
                      std::optional<int16_t> x, std::optional<int16_t> y);

// The second argument is accepted and not used, like SendKeys' `wait`: it always waits.
OwnedVariant ShowHtmlDialog(Context& ctx, const SystemName& url, Variable* value);
void RtlSendKeys(Context& ctx, std::wstring_view keys, int16_t wait);

void ScriptEditor(Context& ctx, const SystemName& path);

// Gives the new process's identifier.
int32_t Shell(Context& ctx, const SystemName& command, int16_t showCommand);

// Takes a window's exact title or a process identifier.
void AppActivate(Context& ctx, const Value& window);

}  // namespace talmic::builtins
