#include "platform/memory.h"

#include <windows.h>

#include <algorithm>

namespace talmic {
namespace {

constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kReadable = kWritable | PAGE_READONLY | PAGE_EXECUTE_READ;

size_t AccessibleBytes(const void* start, size_t wanted, DWORD access) {
  const char* const first = static_cast<const char*>(start);
  size_t found = 0;
  MEMORY_BASIC_INFORMATION region;
  while (found < wanted && VirtualQuery(first + found, &region, sizeof region)) {
    if (region.State != MEM_COMMIT || !(region.Protect & access) || (region.Protect & PAGE_GUARD)) {
      break;
    }
    found = static_cast<const char*>(region.BaseAddress) + region.RegionSize - first;
  }
  return std::min(found, wanted);
}

}  // namespace

size_t ReadableBytes(const void* start, size_t wanted) {
  return AccessibleBytes(start, wanted, kReadable);
}

bool IsWritable(const void* start, size_t size) {
  return AccessibleBytes(start, size, kWritable) == size;
}

}  // namespace talmic
