#include "platform/file.h"

#include <windows.h>

#include <io.h>

#include <cstdio>

#include "platform/ansi_or_wide.h"

namespace talmic {
namespace {

constexpr size_t kLineBlockSize = 256;

// Old editors end a text file with it.
constexpr char kEndOfText = '\x1A';

HANDLE HandleOf(const File& file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(file.Descriptor()));
}

}  // namespace

File::File(bool ansi, const wchar_t* path, int flags, int permission)
    : m_descriptor(CallAW(ansi, _open, _wopen, path, flags, permission)) {}

File::~File() {
  if (*this) _close(m_descriptor);
}

bool File::IsSameFileAs(const File& other) const {
  BY_HANDLE_FILE_INFORMATION mine, theirs;
  return GetFileInformationByHandle(HandleOf(*this), &mine) &&
         GetFileInformationByHandle(HandleOf(other), &theirs) &&
         mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
         mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
}

std::optional<size_t> File::Read(std::span<char> buffer) {
  const int count = _read(m_descriptor, buffer.data(), buffer.size());
  if (count < 0) return std::nullopt;
  return count;
}

std::optional<std::string> File::ReadLine() {
  // Only a file on disk can take back what was read beyond the line's end.
  char block[kLineBlockSize];
  const size_t blockSize = GetFileType(HandleOf(*this)) == FILE_TYPE_DISK ? sizeof block : 1;

  std::string line;
  while (const std::optional<size_t> count = Read({block, blockSize})) {
    if (*count == 0) {
      if (line.ends_with(kEndOfText)) line.pop_back();
      return line;
    }
    const std::string_view bytes(block, *count);
    const size_t end = bytes.find('\n');
    line += bytes.substr(0, end);
    if (end == bytes.npos) continue;

    if (const long surplus = *count - end - 1) _lseeki64(m_descriptor, -surplus, SEEK_CUR);
    if (line.ends_with('\r')) line.pop_back();
    return line;
  }
  return std::nullopt;
}

bool File::Write(std::string_view bytes) {
  return bytes.empty() || _write(m_descriptor, bytes.data(), bytes.size()) == std::ssize(bytes);
}

}  // namespace talmic
