#include "core/values/array.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/values/record.h"
#include "core/values/simple_values.h"
#include "platform/variant.h"

namespace talmic {
namespace {

constexpr uint64_t kMaxArrayBytes = 1u << 30;

struct ArrayDeleter {
  const TypeDesc* recordType;
  void operator()(SAFEARRAY* array) const { DestroyArray(recordType, array); }
};
using UniqueArray = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// What tells OLE how to copy and release the elements.
USHORT FeaturesOf(VARTYPE element) {
  switch (element) {
    case VT_BSTR:
      return FADF_BSTR;
    case VT_DISPATCH:
      return FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_VARIANT;
  }
  return 0;
}

bool FitsInMemory(size_t elementSize, std::span<const SAFEARRAYBOUND> bounds) {
  uint64_t bytes = elementSize;
  return std::ranges::all_of(bounds, [&](const SAFEARRAYBOUND& dimension) {
    bytes *= std::max<ULONG>(dimension.cElements, 1);
    return bytes <= kMaxArrayBytes;
  });
}

void ClearElement(VARTYPE element, const TypeDesc* recordType, std::byte* address) {
  if (recordType) return ClearRecord(*recordType, address);
  OwnedVariant old;
  if (element == VT_VARIANT) {
    std::swap<VARIANT>(old, *reinterpret_cast<VARIANT*>(address));
  } else {
    old.vt = element;
    old.byref = std::exchange(*reinterpret_cast<void**>(address), nullptr);
  }
}

// Past the most that any array may take, one more than that.
uint64_t CountOf(std::span<const SAFEARRAYBOUND> bounds) {
  uint64_t count = 1;
  for (const SAFEARRAYBOUND& dimension : bounds) {
    count = std::min(count * dimension.cElements, kMaxArrayBytes + 1);
  }
  return count;
}

// The bytes that the block of an array's data holds, which may be more than its elements take.
// Only OLE's allocator knows, and only for data that it allocated.
size_t DataCapacity(const SAFEARRAY& array) {
  // SafeArrayCreateVector puts the data in the block of the descriptor, and says so with a
  // feature that not every set of headers names.
  constexpr USHORT kCreatedAsVector = 0x2000;
  constexpr USHORT kDataOfItsOwner = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | kCreatedAsVector;
  // The task's allocator is one for the life of the process.
  static IMalloc* const allocator = [] {
    IMalloc* task = nullptr;
    return SUCCEEDED(CoGetMalloc(MEMCTX_TASK, &task)) ? task : nullptr;
  }();
  if (!array.pvData || (array.fFeatures & kDataOfItsOwner) || !allocator) return 0;
  const SIZE_T size = allocator->GetSize(array.pvData);
  return size == static_cast<SIZE_T>(-1) ? 0 : size;
}

// Gives the last dimension of an array that keeps its elements more of them, where its data has
// room. The elements stay where they lie, so whatever refers to one still finds it.
bool GrowInPlace(SAFEARRAY& array, SAFEARRAYBOUND bounds, size_t count, uint64_t wanted) {
  if (!array.pvData || wanted * array.cbElements > DataCapacity(array)) return false;
  std::memset(ElementAt(array, count), 0, (wanted - count) * array.cbElements);
  BoundsOf(array, array.cDims) = bounds;
  return true;
}

// The elements of the last dimension to allocate for `bounds`: half as many again as the array
// will have, within what one array may take.
ULONG RoomToGrow(const SAFEARRAY& array, std::span<const SAFEARRAYBOUND> bounds) {
  const uint64_t others = CountOf(bounds.first(bounds.size() - 1));
  const uint64_t most = kMaxArrayBytes / std::max<uint64_t>(others * array.cbElements, 1);
  const uint64_t wanted = bounds.back().cElements;
  return static_cast<ULONG>(std::max(std::min(wanted + wanted / 2, most), wanted));
}

// The checks that any resizing passes first.
HRESULT CanResize(VARTYPE element, const TypeDesc* recordType, const SAFEARRAY& array) {
  if (IsFixedArray(&array) || array.cLocks) return DISP_E_ARRAYISLOCKED;
  if (array.cDims == 0 || array.cbElements != ElementSize(element, recordType)) {
    return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

}  // namespace

size_t ComplexElementSize(VARTYPE element, const TypeDesc* recordType) {
  switch (element) {
    case VT_BSTR:
    case VT_DISPATCH:
      return 4;
    case VT_VARIANT:
      return sizeof(VARIANT);
    case VT_USERDEFINED:
      return recordType ? std::max<size_t>(recordType->nSize, 1) : 0;
  }
  return 0;
}

std::optional<SAFEARRAYBOUND> BoundsFromTo(LONG lower, LONG upper) {
  const int64_t count = int64_t{upper} - lower + 1;
  if (count < 0) return std::nullopt;
  return SAFEARRAYBOUND{static_cast<ULONG>(std::min<int64_t>(count, ULONG_MAX)), lower};
}

std::vector<SAFEARRAYBOUND> AllBoundsOf(const SAFEARRAY& array) {
  std::vector<SAFEARRAYBOUND> bounds;
  for (unsigned dimension = 1; dimension <= array.cDims; ++dimension) {
    bounds.push_back(BoundsOf(array, dimension));
  }
  return bounds;
}

size_t ElementCount(const SAFEARRAY* array) {
  if (!array || !array->pvData || array->cDims == 0) return 0;
  size_t count = 1;
  for (unsigned dimension = 1; dimension <= array->cDims; ++dimension) {
    count *= BoundsOf(*array, dimension).cElements;
  }
  return count;
}

HRESULT CreateArray(VARTYPE element, const TypeDesc* recordType,
                    std::span<const SAFEARRAYBOUND> bounds, bool fixed, SAFEARRAY** out) {
  const size_t elementSize = ElementSize(element, recordType);
  if (elementSize == 0) return DISP_E_BADVARTYPE;
  if (!FitsInMemory(elementSize, bounds)) return E_OUTOFMEMORY;

  SAFEARRAY* array = nullptr;
  const HRESULT hr = element == VT_USERDEFINED
                         ? SafeArrayAllocDescriptor(bounds.size(), &array)
                         : SafeArrayAllocDescriptorEx(element, bounds.size(), &array);
  if (FAILED(hr)) return hr;

  array->cbElements = elementSize;
  array->fFeatures |= FeaturesOf(element) | (fixed ? FADF_FIXEDSIZE : 0);
  std::ranges::reverse_copy(bounds, static_cast<SAFEARRAYBOUND*>(array->rgsabound));
  if (FAILED(SafeArrayAllocData(array))) {
    SafeArrayDestroyDescriptor(array);
    return E_OUTOFMEMORY;
  }
  *out = array;
  return S_OK;
}

HRESULT CopyArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY* from, SAFEARRAY** out) {
  *out = nullptr;
  if (!from) return S_OK;
  if (!recordType) {
    const HRESULT hr = SafeArrayCopy(from, out);
    if (SUCCEEDED(hr)) (*out)->fFeatures &= ~FADF_FIXEDSIZE;
    return hr;
  }

  SAFEARRAY* made = nullptr;
  const HRESULT hr = CreateArray(element, recordType, AllBoundsOf(*from), false, &made);
  if (FAILED(hr)) return hr;
  UniqueArray copy(made, {recordType});
  for (size_t i = 0, count = ElementCount(from); i < count; ++i) {
    CopyRecord(*recordType, ElementAt(*copy, i), ElementAt(*from, i));
  }
  *out = copy.release();
  return S_OK;
}

bool GrowWithinRoom(VARTYPE element, const TypeDesc* recordType, SAFEARRAY& array,
                    SAFEARRAYBOUND bounds) {
  if (FAILED(CanResize(element, recordType, array))) return false;
  uint64_t others = 1;
  for (unsigned dimension = 1; dimension < array.cDims; ++dimension) {
    others *= BoundsOf(array, dimension).cElements;
  }
  const size_t count = ElementCount(&array);
  const uint64_t wanted = others * bounds.cElements;
  return wanted >= count && wanted <= kMaxArrayBytes && GrowInPlace(array, bounds, count, wanted);
}

HRESULT ResizeArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY*& array,
                    SAFEARRAYBOUND bounds, bool preserve) {
  if (const HRESULT hr = CanResize(element, recordType, *array); FAILED(hr)) return hr;
  if (preserve && GrowWithinRoom(element, recordType, *array, bounds)) return S_OK;
  std::vector<SAFEARRAYBOUND> allBounds = AllBoundsOf(*array);
  const size_t count = ElementCount(array);
  allBounds.back() = bounds;
  const uint64_t wanted = CountOf(allBounds);

  // An array that grows with its elements kept is given room to grow again, so that appending
  // one element at a time copies each only a few times.
  const ULONG last = bounds.cElements;
  if (preserve && wanted > count) allBounds.back().cElements = RoomToGrow(*array, allBounds);
  SAFEARRAY* resized = nullptr;
  HRESULT hr = CreateArray(element, recordType, allBounds, false, &resized);
  if (hr == E_OUTOFMEMORY && allBounds.back().cElements != last) {
    allBounds.back().cElements = last;
    hr = CreateArray(element, recordType, allBounds, false, &resized);
  }
  if (FAILED(hr)) return hr;
  BoundsOf(*resized, resized->cDims) = bounds;

  // The elements that stay move over; the rest go with the old array.
  const UniqueArray old(std::exchange(array, resized), {recordType});
  if (const size_t kept = preserve ? std::min<uint64_t>(count, wanted) : 0) {
    std::memcpy(resized->pvData, old->pvData, kept * old->cbElements);
    std::memset(old->pvData, 0, kept * old->cbElements);
  }
  return S_OK;
}

void EraseArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY* array) noexcept {
  const size_t count = ElementCount(array);
  if (count == 0) return;
  if (!recordType && !FeaturesOf(element) && element != VT_UNKNOWN) {
    std::memset(array->pvData, 0, count * array->cbElements);
    return;
  }
  // Releasing an object can run the script, which must not resize the array meanwhile.
  ++array->cLocks;
  for (size_t i = 0; i < count; ++i) ClearElement(element, recordType, ElementAt(*array, i));
  --array->cLocks;
}

void DestroyArray(const TypeDesc* recordType, SAFEARRAY* array) noexcept {
  if (!array) return;
  if (recordType) EraseArray(VT_USERDEFINED, recordType, array);
  SafeArrayDestroy(array);
}

bool HoldsElementsOf(const SAFEARRAY& array, VARTYPE element, const TypeDesc* recordType) {
  constexpr USHORT kOwnedParts = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;
  return array.cDims > 0 && array.cbElements == ElementSize(element, recordType) &&
         (array.fFeatures & kOwnedParts) == FeaturesOf(element);
}

}  // namespace talmic
