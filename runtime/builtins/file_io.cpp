#include "runtime/builtins/file_io.h"

#include <io.h>

#include <cerrno>
#include <cstdio>

#include "core/errors/numbers.h"
#include "platform/text.h"
#include "runtime/builtins/file_formats.h"
#include "runtime/builtins/numbers.h"

namespace talmic::builtins {
namespace {

bool IsFileNumber(const Context& ctx, int number) {
  return number >= 0 && number < std::ssize(ctx.hFiles);
}

// Null once an error has been raised. The pointer outlives a Close by a re-entered script.
File* GetOpenFile(Context& ctx, int number) {
  if (!IsFileNumber(ctx, number) || !ctx.hFiles[number])
    ctx.RaiseRuntimeError(RuntimeError::BadFileNameOrNumber);
  return ctx.Failed() ? nullptr : &ctx.hFiles[number];
}

File* GetOpenFile(BuiltinCall& call) {
  return GetOpenFile(call.ctx, call.args.empty() ? -1 : call.args[0]->ToInteger(call.ctx));
}

// Number 0 is never offered, and with all others in use FreeFile stays as it is.
void UpdateFreeFile(Context& ctx) {
  for (int number = std::ssize(ctx.hFiles) - 1; number > 0; --number) {
    if (!ctx.hFiles[number]) ctx.nFreeFile = number;
  }
}

bool MoveTo(Context& ctx, const File& file, int32_t position, int origin) {
  if (ctx.Failed()) return false;
  if (_lseeki64(file.Descriptor(), int64_t{position} - 1, origin) >= 0) return true;
  ctx.RaiseRuntimeError(RuntimeError::BadRecordNumber);
  return false;
}

std::wstring ReadLine(Context& ctx, File& file) {
  const std::optional<std::string> line = file.ReadLine();
  if (line) return AnsiToWide(*line);
  RaiseFileError(ctx);
  return {};
}

void WriteLine(BuiltinCall& call, ItemStyle style) {
  File* file = GetOpenFile(call);
  if (!file) return;
  const std::wstring line = JoinItems(call.ctx, call.args.subspan(1), style) + L"\r\n";
  if (!call.ctx.Failed() && !file->Write(WideToAnsi(line))) RaiseTransferError(call.ctx);
}

// The file of a Get or Put, at the statement's position; null after an error.
File* PositionedFile(BuiltinCall& call, int number) {
  if (call.args.size() < 2) call.ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
  File* file = GetOpenFile(call.ctx, number);
  if (!file || call.args.size() != 3) return file;
  return MoveTo(call.ctx, *file, call.args[1]->ToLong(call.ctx), SEEK_CUR) ? file : nullptr;
}

}  // namespace

File OpenFileByPath(Context& ctx, const SystemName& path, int flags, int permission) {
  File file(ctx.bAnsi, path.c_str(), flags, permission);
  if (!file) RaiseFileError(ctx);
  return file;
}

int32_t LengthOf(Context& ctx, const File& file) {
  const int64_t length = _filelengthi64(file.Descriptor());
  if (length < 0) RaiseFileError(ctx);
  return Fix(ctx, length);
}

// The status keeps the system's code for the host, and Err gets the number that scripts test. A
// reason without a number of its own, or none at all, is a plain access error.
void RaiseFileError(Context& ctx) {
  const DWORD reason = GetLastError();
  const HRESULT hr = HRESULT_FROM_WIN32(reason);
  if (reason != ERROR_SUCCESS && HResultToRuntimeError(hr, 0) != 0) {
    ctx.RaiseError(hr);
  } else {
    ctx.RaiseRuntimeError(RuntimeError::PathFileAccessError);
  }
}

void RaiseTransferError(Context& ctx) {
  ctx.RaiseRuntimeError(errno == EBADF    ? RuntimeError::BadFileMode
                        : errno == ENOSPC ? RuntimeError::DiskFull
                                          : RuntimeError::TransferFailed);
}

void Open(Context& ctx, const SystemName& path, Count flags, Count permission, int16_t number) {
  if (!IsFileNumber(ctx, number)) {
    ctx.RaiseRuntimeError(RuntimeError::BadFileNameOrNumber);
  } else if (ctx.hFiles[number]) {
    ctx.RaiseRuntimeError(RuntimeError::FileAlreadyOpen);
  } else if (File file = OpenFileByPath(ctx, path, flags, permission)) {
    ctx.hFiles[number] = std::move(file);
    UpdateFreeFile(ctx);
  }
}

void Close(BuiltinCall& call) {
  Context& ctx = call.ctx;
  if (call.args.empty()) {
    for (File& file : std::span(ctx.hFiles).subspan(1)) file = {};
  }
  for (const Variable* argument : call.args) {
    const int number = argument->ToInteger(ctx);
    if (ctx.Failed()) break;
    if (IsFileNumber(ctx, number)) ctx.hFiles[number] = {};
  }
  UpdateFreeFile(ctx);
}

int16_t Eof(Context& ctx, int16_t number) {
  const File* file = GetOpenFile(ctx, number);
  return file && _eof(file->Descriptor()) == 0 ? VARIANT_FALSE : VARIANT_TRUE;
}

int32_t Lof(Context& ctx, int16_t number) {
  const File* file = GetOpenFile(ctx, number);
  return file ? LengthOf(ctx, *file) : 0;
}

int32_t Seek(Context& ctx, int16_t number) {
  const File* file = GetOpenFile(ctx, number);
  return file ? Fix(ctx, _telli64(file->Descriptor()) + 1) : 0;
}

void SeekTo(Context& ctx, int16_t number, int32_t position) {
  if (const File* file = GetOpenFile(ctx, number)) MoveTo(ctx, *file, position, SEEK_SET);
}

std::wstring Input(Context& ctx, int16_t count, int16_t number) {
  if (count < 0) ctx.RaiseInvalidCall(1);
  File* file = GetOpenFile(ctx, number);
  if (!file) return {};

  std::string bytes(count, '\0');
  const std::optional<size_t> read = file->Read(bytes);
  if (!read) RaiseFileError(ctx);
  bytes.resize(read.value_or(0));
  return DecodeText(bytes);
}

std::wstring LineInput(Context& ctx, int16_t number) {
  File* file = GetOpenFile(ctx, number);
  return file ? ReadLine(ctx, *file) : std::wstring();
}

void InputFields(BuiltinCall& call) {
  if (File* file = GetOpenFile(call))
    AssignFields(call.ctx, ReadLine(call.ctx, *file), call.args.subspan(1));
}

void PrintToFile(BuiltinCall& call) { WriteLine(call, ItemStyle::Plain); }

void Write(BuiltinCall& call) { WriteLine(call, ItemStyle::Delimited); }

// What lies beyond the end of the file keeps the value that it has.
void Get(BuiltinCall& call, int16_t number) {
  File* file = PositionedFile(call, number);
  if (!file) return;
  Variable& variable = *call.args.back();
  std::string bytes = BytesOf(call.ctx, variable);
  if (call.ctx.Failed()) return;
  if (!file->Read(bytes)) return RaiseTransferError(call.ctx);
  AssignBytes(call.ctx, variable, bytes);
}

void Put(BuiltinCall& call, int16_t number) {
  File* file = PositionedFile(call, number);
  if (!file) return;
  Variable property;
  const std::string bytes = BytesOf(call.ctx, ValueCellOf(call.ctx, *call.args.back(), property));
  if (!call.ctx.Failed() && !file->Write(bytes)) RaiseTransferError(call.ctx);
}

}  // namespace talmic::builtins
