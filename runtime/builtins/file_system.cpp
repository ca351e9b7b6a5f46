#include "runtime/builtins/file_system.h"

#include <direct.h>
#include <io.h>

#include <cstdio>
#include <vector>

#include "platform/ansi_or_wide.h"
#include "platform/file.h"
#include "platform/handles.h"
#include "runtime/builtins/file_io.h"

namespace talmic::builtins {
namespace {

constexpr size_t kCopyBlockSize = 16 * 1024;
constexpr size_t kLongestPath = 32767;
constexpr int kDriveCount = 26;

// Dir passes over an entry that has one of these, unless the script asked for it.
constexpr DWORD kOptInAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// Calls one of the C runtime's functions that take paths and answer 0 for success.
template <typename AnsiForm, typename WideForm, typename... Paths>
void CallWithPaths(Context& ctx, AnsiForm ansiForm, WideForm wideForm, const Paths&... paths) {
  if (CallAW(ctx.bAnsi, ansiForm, wideForm, paths.c_str()...) != 0) RaiseFileError(ctx);
}

// A is 1.
int DriveNumber(wchar_t letter) { return letter - (letter >= L'a' ? L'a' : L'A') + 1; }

bool IsDrive(int number) { return number >= 1 && number <= kDriveCount; }

std::wstring Widen(const char* text) { return AnsiToWide(text); }
std::wstring Widen(const wchar_t* text) { return text; }

template <typename Char>
std::wstring DirectoryOfDrive(Context& ctx, Char* (*getDirectory)(int, Char*, int), int drive) {
  std::vector<Char> path(kLongestPath);
  if (getDirectory(drive, path.data(), path.size())) return Widen(path.data());
  ctx.RaiseRuntimeError(RuntimeError::DeviceUnavailable);
  return {};
}

// The next name of the context's search, which a pattern starts anew.
template <typename Char, typename Entry>
std::wstring FindName(Context& ctx, const Char* pattern,
                      HANDLE(WINAPI* findFirst)(const Char*, Entry*),
                      BOOL(WINAPI* findNext)(HANDLE, Entry*)) {
  Entry entry;
  if (pattern) ctx.hDirFind.reset(NullIfInvalid(findFirst(pattern, &entry)));
  const HANDLE search = ctx.hDirFind.get();
  for (bool found = search && (pattern || findNext(search, &entry)); found;
       found = findNext(search, &entry)) {
    if (!(entry.dwFileAttributes & kOptInAttributes & ~ctx.dwDirAttr))
      return Widen(entry.cFileName);
  }
  ctx.hDirFind.reset();
  return {};
}

void CopyBytes(Context& ctx, File& from, File& to) {
  std::vector<char> block(kCopyBlockSize);
  while (const std::optional<size_t> count = from.Read(block)) {
    if (*count == 0) return;
    if (!to.Write({block.data(), *count})) break;
  }
  RaiseTransferError(ctx);
}

}  // namespace

int32_t FileLen(Context& ctx, const SystemName& path) {
  const File file = OpenFileByPath(ctx, path, File::kRead);
  return file ? LengthOf(ctx, file) : 0;
}

void FileCopy(Context& ctx, const SystemName& source, const SystemName& destination) {
  File from = OpenFileByPath(ctx, source, File::kRead);
  if (!from) return;

  // Opening the destination empties it.
  if (const File old(ctx.bAnsi, destination.c_str(), File::kRead); old && old.IsSameFileAs(from)) {
    ctx.RaiseRuntimeError(RuntimeError::PermissionDenied);
    return;
  }
  if (File to = OpenFileByPath(ctx, destination, File::kOverwrite)) CopyBytes(ctx, from, to);
}

void Kill(Context& ctx, const SystemName& path) { CallWithPaths(ctx, _unlink, _wunlink, path); }

void Rename(Context& ctx, const SystemName& from, const SystemName& to) {
  CallWithPaths(ctx, std::rename, _wrename, from, to);
}

void MkDir(Context& ctx, const SystemName& path) { CallWithPaths(ctx, _mkdir, _wmkdir, path); }

void RmDir(Context& ctx, const SystemName& path) { CallWithPaths(ctx, _rmdir, _wrmdir, path); }

void ChDir(Context& ctx, const SystemName& path) { CallWithPaths(ctx, _chdir, _wchdir, path); }

void ChDrive(Context& ctx, std::wstring_view drive) {
  if (drive.empty()) return;
  const int number = DriveNumber(drive.front());
  if (!IsDrive(number) || _chdrive(number) != 0)
    ctx.RaiseRuntimeError(RuntimeError::DeviceUnavailable);
}

std::wstring CurDir(Context& ctx, std::wstring_view drive) {
  // To the C runtime 0 is the current drive, which serves a network path too.
  const int number = drive.empty() ? 0 : DriveNumber(drive.front());
  if (!drive.empty() && !IsDrive(number)) {
    ctx.RaiseInvalidCall(1);
    return {};
  }
  return ctx.bAnsi ? DirectoryOfDrive(ctx, _getdcwd, number)
                   : DirectoryOfDrive(ctx, _wgetdcwd, number);
}

std::wstring Dir(BuiltinCall& call, const SystemName& pattern, int16_t attributes) {
  Context& ctx = call.ctx;
  if (call.args.size() > 2) return {};
  const bool starts = !call.args.empty();
  if (starts) ctx.dwDirAttr = attributes;
  return ctx.bAnsi
             ? FindName(ctx, starts ? WideToAnsi(pattern.text).c_str() : nullptr, FindFirstFileA,
                        FindNextFileA)
             : FindName(ctx, starts ? pattern.c_str() : nullptr, FindFirstFileW, FindNextFileW);
}

int16_t GetAttr(BuiltinCall& call, const SystemName& path) {
  if (call.args.size() != 1) return 0;
  const DWORD attributes =
      CallAW(call.ctx.bAnsi, GetFileAttributesA, GetFileAttributesW, path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    call.ctx.RaiseRuntimeError(RuntimeError::BadFileNameOrNumber);
  return attributes;
}

void SetAttr(BuiltinCall& call, const SystemName& path, int16_t attributes) {
  if (call.args.size() != 2) return;
  if (!CallAW(call.ctx.bAnsi, SetFileAttributesA, SetFileAttributesW, path.c_str(), attributes)) {
    call.ctx.RaiseRuntimeError(RuntimeError::FileNotFound);
  }
}

}  // namespace talmic::builtins
