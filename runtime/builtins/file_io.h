// The statements and functions on numbered files. Their bytes are never translated on the way.
#pragma once

#include "platform/file.h"
#include "runtime/builtin.h"

namespace talmic::builtins {

// The flags and the permission are those of _open.
void Open(Context& ctx, const SystemName& path, Count flags, Count permission, int16_t number);

// Closes the files whose numbers it gets, or all from 1 up.
void Close(BuiltinCall& call);

int16_t Eof(Context& ctx, int16_t number);
int32_t Lof(Context& ctx, int16_t number);

// Positions count from 1.
int32_t Seek(Context& ctx, int16_t number);
void SeekTo(Context& ctx, int16_t number, int32_t position);

std::wstring Input(Context& ctx, int16_t count, int16_t number);
std::wstring LineInput(Context& ctx, int16_t number);

// Input #, Print # and Write #: a file number, and then the variables or items of one line.
void InputFields(BuiltinCall& call);
void PrintToFile(BuiltinCall& call);
void Write(BuiltinCall& call);

// Take (number, [position,] variable), where position 1 is the current one.
void Get(BuiltinCall& call, int16_t number);
void Put(BuiltinCall& call, int16_t number);

// --- For the other file built-ins

// Raises the reason when it gives a closed file.
File OpenFileByPath(Context& ctx, const SystemName& path, int flags,
                    int permission = File::kDefaultPermission);

int32_t LengthOf(Context& ctx, const File& file);

// For the read or write that has just failed.
void RaiseTransferError(Context& ctx);

// For the call of the C runtime or of Windows on a file or folder that has just failed, by the
// reason that it left.
void RaiseFileError(Context& ctx);

}  // namespace talmic::builtins
