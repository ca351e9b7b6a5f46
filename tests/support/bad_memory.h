// Addresses that a careless host hands over: the library must refuse each of them, never crash.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace talmic::test {

class BadMemory {
 public:
  BadMemory();
  BadMemory(const BadMemory&) = delete;
  ~BadMemory();

  // Where nothing at all can be read: a low address, and a page that refuses every access.
  static void* Low() { return reinterpret_cast<void*>(0x10); }
  void* NoAccess() const { return m_guard; }

  // A page of zeros that can be read and not written.
  void* ReadOnly() const { return m_readOnly; }

  // `size` bytes that can be written, right in front of the page that refuses every access: too
  // short for anything larger.
  void* Short(size_t size) const { return m_guard - size; }

  // Texts without a terminator, up to that page.
  const char* Unterminated() const;
  const wchar_t* UnterminatedWide() const;

  // Whether `address` is one of those above.
  bool Holds(const void* address) const;

  // The addresses above where `size` bytes are wanted: for reading, or for writing too.
  std::vector<void*> Unreadable(size_t size) const;
  std::vector<void*> Unwritable(size_t size) const;

 private:
  char* m_pages = nullptr;
  char* m_guard = nullptr;
  char* m_readOnly = nullptr;
  char* m_textEnd = nullptr;
};

}  // namespace talmic::test
