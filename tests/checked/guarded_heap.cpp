// The heap of the checked build. A block has a guard on either side, is filled with a pattern when
// it is made and when it is freed, and stays in quarantine for a while after that.

#include "tests/checked/guarded_heap.h"

#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace {

constexpr unsigned char kFresh = 0xCD;
constexpr unsigned char kGuard = 0xFD;
constexpr unsigned char kFreed = 0xDD;
constexpr size_t kGuardSize = 12;
constexpr size_t kLargestQuarantined = 32 * 1024;

struct Header {
  size_t nSize;
  unsigned char guard[kGuardSize];
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

HeapControl g_control;
std::atomic<Header*> g_quarantine[1024];
std::atomic<unsigned> g_nextInQuarantine;

bool Refuses(uint64_t size) {
  const long request = g_control.nRequests++;
  const long failing = g_control.nFailingRequest;
  return size > g_control.nLargestBlock || request == failing ||
         (g_control.bStaysShort && failing >= 0 && request > failing);
}

void Expect(const unsigned char* bytes, size_t count, unsigned char pattern, const char* fault) {
  if (count == 0 || (bytes[0] == pattern && std::memcmp(bytes, bytes + 1, count - 1) == 0)) return;
  std::fprintf(stderr, "Heap fault: %s\n", fault);
  __builtin_trap();
}

void* Allocate(size_t size) {
  const bool refused = Refuses(size) || size > SIZE_MAX / 2;
  auto* block =
      static_cast<Header*>(refused ? nullptr : std::malloc(sizeof(Header) + size + kGuardSize));
  if (!block) throw std::bad_alloc();
  block->nSize = size;
  std::memset(block->guard, kGuard, kGuardSize);
  std::memset(block->Data(), kFresh, size);
  std::memset(block->Data() + size, kGuard, kGuardSize);
  ++g_control.nLiveBlocks;
  return block->Data();
}

void Free(void* memory) {
  if (!memory) return;
  Header* block = static_cast<Header*>(memory) - 1;
  Expect(block->guard, kGuardSize, kGuard, "a block was freed twice, or written before its start");
  Expect(block->Data() + block->nSize, kGuardSize, kGuard, "a block was written past its end");
  std::memset(block->guard, kFreed, kGuardSize + block->nSize);
  --g_control.nLiveBlocks;

  if (block->nSize <= kLargestQuarantined) {
    block = g_quarantine[g_nextInQuarantine++ % std::size(g_quarantine)].exchange(block);
    if (block)
      Expect(block->Data(), block->nSize, kFreed, "a block was written after it was freed");
  }
  std::free(block);
}

uint64_t DataSize(const SAFEARRAY& array) {
  const SAFEARRAYBOUND* bounds = array.rgsabound;
  uint64_t size = array.cbElements;
  for (int i = 0; i < array.cDims; ++i) size *= bounds[i].cElements;
  return size;
}

}  // namespace

extern "C" __declspec(dllexport) HeapControl* talCheckedHeap() { return &g_control; }

// Texts go back to the heap when they are freed, not to OLE's cache, so that one freed twice is
// caught at once.
extern "C" void SetOaNoCache();  // takes nothing, so its calling convention does not matter
[[maybe_unused]] const bool g_isCacheOff = (SetOaNoCache(), true);

void* operator new(size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete(void* memory, size_t) noexcept { Free(memory); }

// Declares Real, the import itself, and begins the function that the library calls in its place.
#define WRAP_IMPORT(Result, name, bytes, ...)                                        \
  static Result WINAPI Checked##name(__VA_ARGS__);                                   \
  extern decltype(&name) Real##name asm("___real__imp__" #name "@" #bytes);          \
  decltype(&name) Wrap##name asm("___wrap__imp__" #name "@" #bytes) = Checked##name; \
  static Result WINAPI Checked##name(__VA_ARGS__)

WRAP_IMPORT(BSTR, SysAllocStringLen, 8, const OLECHAR* text, UINT length) {
  return Refuses(uint64_t{length} * sizeof(OLECHAR)) ? nullptr
                                                     : RealSysAllocStringLen(text, length);
}

WRAP_IMPORT(BSTR, SysAllocStringByteLen, 8, LPCSTR text, UINT length) {
  return Refuses(length) ? nullptr : RealSysAllocStringByteLen(text, length);
}

// With OLE's cache off, a text lies in a block of the process heap that starts at its length, so
// one freed twice is caught here, before the heap gives the block to somebody else.
WRAP_IMPORT(void, SysFreeString, 4, BSTR text) {
  if (text && !HeapValidate(GetProcessHeap(), 0, reinterpret_cast<DWORD*>(text) - 1)) {
    std::fprintf(stderr, "Heap fault: a text was freed twice, or never allocated\n");
    __builtin_trap();
  }
  RealSysFreeString(text);
}

WRAP_IMPORT(HRESULT, SafeArrayAllocData, 4, SAFEARRAY* array) {
  return Refuses(DataSize(*array)) ? E_OUTOFMEMORY : RealSafeArrayAllocData(array);
}

WRAP_IMPORT(HRESULT, SafeArrayCopy, 8, SAFEARRAY* from, SAFEARRAY** to) {
  return Refuses(from ? DataSize(*from) : 0) ? E_OUTOFMEMORY : RealSafeArrayCopy(from, to);
}
