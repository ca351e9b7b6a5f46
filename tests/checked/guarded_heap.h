// What the checked build's DLL tells of its memory, and how a test makes it run short.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct HeapControl {
  std::atomic<long> nLiveBlocks;  // from operator new

  // These cover the library's BSTRs and arrays as well.
  std::atomic<long> nRequests;
  long nFailingRequest = -1;  // fails when nRequests counts past this
  bool bStaysShort = false;   // and so do all later ones
  size_t nLargestBlock = SIZE_MAX;
};

extern "C" HeapControl* talCheckedHeap();
