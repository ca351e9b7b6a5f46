// A lock that its holder may take again, for std::lock_guard.
#pragma once

#include <windows.h>

namespace talmic {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&m_section); }
  CriticalSection(const CriticalSection&) = delete;
  ~CriticalSection() { DeleteCriticalSection(&m_section); }

  void lock() { EnterCriticalSection(&m_section); }
  void unlock() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

}  // namespace talmic
