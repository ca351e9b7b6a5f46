// Whether a pointer from a host may be followed.
#include "platform/probe.h"

#include <windows.h>

namespace talmic {

bool IsReadable(const void* address, size_t size) {
  for (auto* next = static_cast<const char*>(address); size > 0;) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(next, &region, sizeof region) || region.State != MEM_COMMIT ||
        region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) {
      return false;
    }
    const size_t left = static_cast<const char*>(region.BaseAddress) + region.RegionSize - next;
    if (left >= size) break;
    next += left;
    size -= left;
  }
  return true;
}

}  // namespace talmic
