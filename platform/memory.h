// Probing an address that came from outside, without touching it: an access fault cannot be caught.
#pragma once

#include <cstddef>

namespace talmic {

// How many of the `wanted` bytes from `start` on can be read.
size_t ReadableBytes(const void* start, size_t wanted);

bool IsWritable(const void* start, size_t size);

}  // namespace talmic
