#include "tests/support/bad_memory.h"

#include <cstring>

namespace talmic::test {
namespace {

constexpr size_t kPage = 4096;

}  // namespace

BadMemory::BadMemory() {
  m_pages = static_cast<char*>(VirtualAlloc(nullptr, 3 * kPage, MEM_COMMIT, PAGE_READWRITE));
  m_guard = m_pages + kPage;
  m_readOnly = m_pages + 2 * kPage;
  std::memset(m_pages, 'x', kPage);
  DWORD old;
  VirtualProtect(m_guard, kPage, PAGE_NOACCESS, &old);
  VirtualProtect(m_readOnly, kPage, PAGE_READONLY, &old);
}

BadMemory::~BadMemory() { VirtualFree(m_pages, 0, MEM_RELEASE); }

const char* BadMemory::Unterminated() const { return m_guard - 16; }

const wchar_t* BadMemory::UnterminatedWide() const {
  return reinterpret_cast<const wchar_t*>(m_guard - 16);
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
