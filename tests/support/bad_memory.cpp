#include "tests/support/bad_memory.h"

#include <cstring>

namespace talmic::test {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPages = 5;

}  // namespace

// A page for short buffers, which may be written; one that refuses every access; a read-only
// page; one for texts, which nobody writes; and again one that refuses every access.
BadMemory::BadMemory() {
  m_pages = static_cast<char*>(VirtualAlloc(nullptr, kPages * kPage, MEM_COMMIT, PAGE_READWRITE));
  m_guard = m_pages + kPage;
  m_readOnly = m_pages + 2 * kPage;
  m_textEnd = m_pages + 4 * kPage;
  std::memset(m_pages, 'x', kPages * kPage);
  DWORD old;
  VirtualProtect(m_guard, kPage, PAGE_NOACCESS, &old);
  VirtualProtect(m_readOnly, kPage, PAGE_READONLY, &old);
  VirtualProtect(m_textEnd, kPage, PAGE_NOACCESS, &old);
}

BadMemory::~BadMemory() { VirtualFree(m_pages, 0, MEM_RELEASE); }

const char* BadMemory::Unterminated() const { return m_textEnd - 16; }

const wchar_t* BadMemory::UnterminatedWide() const {
  return reinterpret_cast<const wchar_t*>(m_textEnd - 16);
}

bool BadMemory::Holds(const void* address) const {
  const char* place = static_cast<const char*>(address);
  return address == Low() || (place >= m_pages && place < m_pages + kPages * kPage);
}

std::vector<void*> BadMemory::Unreadable(size_t size) const {
  std::vector<void*> addresses = {Low(), NoAccess()};
  if (size > 1) addresses.push_back(Short(size - 1));
  return addresses;
}

std::vector<void*> BadMemory::Unwritable(size_t size) const {
  std::vector<void*> addresses = Unreadable(size);
  addresses.push_back(ReadOnly());
  return addresses;
}

}  // namespace talmic::test
