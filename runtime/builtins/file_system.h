// The built-ins that work on files and folders by name.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

int32_t FileLen(Context& ctx, const SystemName& path);
void FileCopy(Context& ctx, const SystemName& source, const SystemName& destination);
void Kill(Context& ctx, const SystemName& path);
void Rename(Context& ctx, const SystemName& from, const SystemName& to);

void MkDir(Context& ctx, const SystemName& path);
void RmDir(Context& ctx, const SystemName& path);
void ChDir(Context& ctx, const SystemName& path);

// A drive is named by the text's first letter; the empty text names the current one.
void ChDrive(Context& ctx, std::wstring_view drive);
std::wstring CurDir(Context& ctx, std::wstring_view drive);

// With a pattern it starts a search, and without one it goes on with the last.
std::wstring Dir(BuiltinCall& call, const SystemName& pattern, int16_t attributes);

// Both do nothing when they get more or fewer arguments than they declare.
int16_t GetAttr(BuiltinCall& call, const SystemName& path);
void SetAttr(BuiltinCall& call, const SystemName& path, int16_t attributes);

}  // namespace talmic::builtins
