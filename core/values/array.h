// Script arrays are SAFEARRAYs. Dimension 1 is the first subscript; records lie in the data itself,
// unknown to OLE, so whatever releases or copies elements is told their TypeDesc (else null).
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/values/simple_values.h"

namespace talmic {

struct TypeDesc;

// The bytes that one element takes; 0 for a type that no array can have.
size_t ComplexElementSize(VARTYPE element, const TypeDesc* recordType);  // of one not simple
inline size_t ElementSize(VARTYPE element, const TypeDesc* recordType) {
  return IsSimpleType(element) ? SimpleSize(element) : ComplexElementSize(element, recordType);
}

// None when the upper bound lies more than one below the lower: that is "Subscript out of range".
std::optional<SAFEARRAYBOUND> BoundsFromTo(LONG lower, LONG upper);

// Makes an array of empty elements with the bounds of dimension 1, 2, ...; a fixed one takes no
// ReDim and no assignment. E_OUTOFMEMORY, also for an enormous size; DISP_E_BADVARTYPE.
HRESULT CreateArray(VARTYPE element, const TypeDesc* recordType,
                    std::span<const SAFEARRAYBOUND> bounds, bool fixed, SAFEARRAY** out);

// Makes a deep copy that is not fixed; null of null.
HRESULT CopyArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY* from, SAFEARRAY** out);

// Gives the last dimension new bounds; with `preserve` the leading elements stay.
// DISP_E_ARRAYISLOCKED for an array that is fixed or locked.
HRESULT ResizeArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY*& array,
                    SAFEARRAYBOUND bounds, bool preserve);

// The same with `preserve`, where the array's data has room for the new bounds, so that nothing
// moves or is allocated; false, with the array unchanged, anywhere else.
bool GrowWithinRoom(VARTYPE element, const TypeDesc* recordType, SAFEARRAY& array,
                    SAFEARRAYBOUND bounds);

// Releases the elements and leaves them empty; the bounds stay.
void EraseArray(VARTYPE element, const TypeDesc* recordType, SAFEARRAY* array) noexcept;

void DestroyArray(const TypeDesc* recordType, SAFEARRAY* array) noexcept;

// True when the elements have the size and the owned parts of the script's `element`: an array
// that comes from outside may be read and released only then.
bool HoldsElementsOf(const SAFEARRAY& array, VARTYPE element, const TypeDesc* recordType);

inline bool IsFixedArray(const SAFEARRAY* array) {
  return array && (array->fFeatures & FADF_FIXEDSIZE);
}

// The bounds of dimension 1 to cDims.
inline const SAFEARRAYBOUND& BoundsOf(const SAFEARRAY& array, unsigned dimension) {
  const SAFEARRAYBOUND* lastToFirst = array.rgsabound;
  return lastToFirst[array.cDims - dimension];
}

inline SAFEARRAYBOUND& BoundsOf(SAFEARRAY& array, unsigned dimension) {
  return array.rgsabound[array.cDims - dimension];
}

std::vector<SAFEARRAYBOUND> AllBoundsOf(const SAFEARRAY& array);

// In all dimensions together; 0 without an array or without data.
size_t ElementCount(const SAFEARRAY* array);

// Elements are numbered from 0 in the order in which they lie: the first subscript runs fastest.
inline std::byte* ElementAt(const SAFEARRAY& array, size_t index) {
  return static_cast<std::byte*>(array.pvData) + index * array.cbElements;
}

}  // namespace talmic
