// Simple values: numbers, dates, Booleans, Errors, Empty and Null, which own nothing. This one list
// says how each lies in memory of OLE Automation's form (a field, an element, the value of a
// VARIANT) and in the eight bytes of a cell or a Value, where whole numbers are widened to 32 bits.
// Whatever reads or writes such a value there, on the general path or in the fast loop, goes by it.
#pragma once

#include <windows.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talmic {

enum class SimpleForm : uint8_t { kNone, kNoBytes, kByte, kInteger, kBoolean, kLong, kEightBytes };

constexpr SimpleForm SimpleFormOf(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return SimpleForm::kNoBytes;
    case VT_UI1:
      return SimpleForm::kByte;
    case VT_I2:
      return SimpleForm::kInteger;
    case VT_BOOL:
      return SimpleForm::kBoolean;
    case VT_I4:
    case VT_R4:  // its bits
    case VT_ERROR:
      return SimpleForm::kLong;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return SimpleForm::kEightBytes;
  }
  return SimpleForm::kNone;
}

// The simple types as the bits of a mask, which a test of a type reads without a look-up in memory.
constexpr uint32_t kSimpleTypes = [] {
  uint32_t mask = 0;
  for (VARTYPE type = 0; type < 32; ++type) {
    if (SimpleFormOf(type) != SimpleForm::kNone) mask |= uint32_t{1} << type;
  }
  return mask;
}();
static_assert([] {
  for (unsigned type = 32; type <= 0xFFFF; ++type) {
    if (SimpleFormOf(type) != SimpleForm::kNone) return false;
  }
  return true;
}());

constexpr bool IsSimpleType(VARTYPE type) { return type < 32 && (kSimpleTypes >> type & 1); }

// The bytes that a value of the type takes in memory; 0 for Empty, Null and any type not simple.
constexpr size_t SimpleSize(VARTYPE type) {
  switch (SimpleFormOf(type)) {
    case SimpleForm::kByte:
      return 1;
    case SimpleForm::kInteger:
    case SimpleForm::kBoolean:
      return 2;
    case SimpleForm::kLong:
      return 4;
    case SimpleForm::kEightBytes:
      return 8;
    default:
      return 0;
  }
}

// The type that a value of `type` takes in a cell when it comes in a VARIANT from outside or in an
// element of an array of Variants: Booleans and Bytes arrive as Integers, of the same value.
constexpr VARTYPE ArrivesAs(VARTYPE type) {
  return type == VT_BOOL || type == VT_UI1 ? VARTYPE{VT_I2} : type;
}

// The eight bytes of a cell that holds the value of `type` at `at`: a Boolean is -1 or 0, and
// nothing but Empty and Null has no bytes. Memory need not be aligned.
inline int64_t LoadSimple(VARTYPE type, const void* at) {
  const auto load = [at]<typename T>(T) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  switch (SimpleFormOf(type)) {
    case SimpleForm::kByte:
      return load(uint8_t{});
    case SimpleForm::kInteger:
      return static_cast<uint32_t>(int32_t{load(int16_t{})});
    case SimpleForm::kBoolean:
      return static_cast<uint32_t>(load(VARIANT_BOOL{}) ? VARIANT_TRUE : VARIANT_FALSE);
    case SimpleForm::kLong:
      return load(uint32_t{});
    case SimpleForm::kEightBytes:
      return load(int64_t{});
    default:
      return 0;
  }
}

// Puts the value that a cell of `type` holds in `bits` at `at`: the low bytes, as many as the type
// takes.
inline void StoreSimple(VARTYPE type, int64_t bits, void* at) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(at, &bits, SimpleSize(type));
}

}  // namespace talmic
