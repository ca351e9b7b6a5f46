// Whether a pointer from a host may be followed. Asks the memory manager, as a fault cannot be
// caught.
#pragma once

#include <cstddef>

namespace talmic {

bool IsReadable(const void* address, size_t size);

// Up to and including the terminator.
template <typename Char>
bool IsReadableText(const Char* text) {
  for (; IsReadable(text, sizeof *text); ++text) {
    if (!*text) return true;
  }
  return false;
}

}  // namespace talmic
