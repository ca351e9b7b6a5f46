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

}  // namespace

size_t ElementSize(VARTYPE element, const TypeDesc* recordType) {
  if (IsSimpleType(element)) return SimpleSize(element);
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

HRESULT ResizeArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY*& array,
                    SAFEARRAYBOUND bounds, bool preserve) {
  if (IsFixedArray(array) || array->cLocks) return DISP_E_ARRAYISLOCKED;
  if (array->cDims == 0 || array->cbElements != ElementSize(element, recordType)) {
    return DISP_E_BADVARTYPE;
  }
  std::vector<SAFEARRAYBOUND> allBounds = AllBoundsOf(*array);
  allBounds.back() = bounds;
  SAFEARRAY* resized = nullptr;
  const HRESULT hr = CreateArray(element, recordType, allBounds, false, &resized);
  if (FAILED(hr)) return hr;

  // The elements that stay move over; the rest go with the old array.
  const UniqueArray old(std::exchange(array, resized), {recordType});
  if (const size_t kept = preserve ? std::min(ElementCount(old.get()), ElementCount(resized)) : 0) {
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
