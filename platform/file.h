// The owner of a C runtime file descriptor.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace talmic {

// Whatever fails here leaves its reason in errno and in the thread's last Win32 error.
class File {
 public:
  static constexpr int kRead = _O_BINARY | _O_RDONLY;
  static constexpr int kOverwrite = _O_BINARY | _O_WRONLY | _O_CREAT | _O_TRUNC;
  static constexpr int kDefaultPermission = _S_IREAD | _S_IWRITE;

  File() = default;

  // Opens through the ANSI or the wide form of _open. Test the result.
  File(bool ansi, const wchar_t* path, int flags, int permission = kDefaultPermission);

  File(File&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, kClosed)) {}
  File& operator=(File other) noexcept {
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
  }
  ~File();

  explicit operator bool() const { return m_descriptor != kClosed; }
  int Descriptor() const { return m_descriptor; }

  // Whether both are one file on disk, under whichever names they were opened.
  bool IsSameFileAs(const File& other) const;

  // How many bytes were read, which at the end of the file is fewer than there is room for.
  std::optional<size_t> Read(std::span<char> buffer);

  // The bytes up to the next LF or CR LF, which is consumed, or up to the end of the file.
  std::optional<std::string> ReadLine();

  // False unless all bytes were written.
  bool Write(std::string_view bytes);

 private:
  static constexpr int kClosed = -1;

  int m_descriptor = kClosed;
};

}  // namespace talmic
