// The owner of a VARIANT.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <utility>

namespace talmic {

// Adds no field, so an array of these is an array of VARIANTs.
struct OwnedVariant : VARIANT {
  OwnedVariant() : VARIANT{} {}
  OwnedVariant(OwnedVariant&& other) noexcept : VARIANT(other.Detach()) {}
  OwnedVariant& operator=(OwnedVariant other) noexcept {
    std::swap<VARIANT>(*this, other);
    return *this;
  }
  ~OwnedVariant() { Clear(); }

  void Clear() {
    const bool ownsNothing = vt < VT_BSTR || vt == VT_BOOL || (vt & VT_BYREF);
    if (!ownsNothing) VariantClear(this);
    vt = VT_EMPTY;
  }

  VARIANT Detach() { return std::exchange<VARIANT>(*this, VARIANT{}); }

  // Empties the owner for a call that hands out a value.
  VARIANT* Put() {
    Clear();
    return this;
  }
};
static_assert(sizeof(OwnedVariant) == sizeof(VARIANT));

}  // namespace talmic
