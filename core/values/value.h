// A look at a value, wherever it is kept, and the language's conversions.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/values/string.h"

namespace talmic {

class Context;
struct TypeDesc;

// Types are OLE Automation's, with VT_USERDEFINED for records and two of our own.
constexpr VARTYPE kProcedureType = 90;
constexpr VARTYPE kDialogType = 92;

// The type of an array's elements; any other type is its own base.
constexpr VARTYPE BaseType(VARTYPE type) { return type & VT_TYPEMASK; }

// A value as text: a String's own characters, or a text made for the occasion. No terminator.
class Text {
 public:
  Text() = default;
  explicit Text(std::wstring_view borrowed) : m_borrowed(borrowed) {}
  explicit Text(std::wstring&& made) : m_made(std::move(made)) {}

  std::wstring_view View() const { return m_made.empty() ? m_borrowed : m_made; }
  std::wstring Copy() const { return std::wstring(View()); }

 private:
  std::wstring_view m_borrowed;
  std::wstring m_made;
};

// A Value owns nothing. Like a string_view, one that shows a text, object, array or record is good
// until its source changes, which any call into a host or a COM object may bring about.
//
// A conversion that fails raises its error in the Context and gives zero or the empty text.
// The days that a Date holds, the first and the last whole.
inline constexpr DATE kFirstDay = -657434;  // 1 January 100
inline constexpr DATE kLastDay = 2958465;   // 31 December 9999
inline bool IsDay(double x) { return x > kFirstDay - 1 && x < kLastDay + 1; }

struct Value {
  VARTYPE type = VT_EMPTY;  // never VT_VARIANT alone; an array is VT_ARRAY with its element type
  union {
    int64_t cyVal = 0;
    int32_t lVal;  // Integer, Long, Boolean, Byte and Error, each widened to 32 bits
    float fltVal;
    double dblVal;  // Double and Date
    IDispatch* pdispVal;
    SAFEARRAY* parray;  // null until a dynamic array is dimensioned
    std::byte* pRecord;
    struct {
      const wchar_t* pChars;
      size_t nLength;
    } text;
  };
  union {
    const TypeDesc* pType = nullptr;  // of a record or of an array's records
    const String* pString;            // where a text can be shared from; may be null
  };

  static Value Null() { return Whole(VT_NULL, 0); }
  static Value Integer(int16_t n) { return Whole(VT_I2, n); }
  static Value Long(int32_t n) { return Whole(VT_I4, n); }
  static Value Byte(uint8_t n) { return Whole(VT_UI1, n); }
  static Value Boolean(bool b) { return Whole(VT_BOOL, b ? VARIANT_TRUE : VARIANT_FALSE); }
  static Value Error(SCODE code) { return Whole(VT_ERROR, code); }
  static Value Missing() { return Error(DISP_E_PARAMNOTFOUND); }
  static Value Single(float x) { return Whole(VT_R4, std::bit_cast<int32_t>(x)); }
  static Value Double(double x) { return {.type = VT_R8, .dblVal = x}; }
  static Value Date(DATE x) { return {.type = VT_DATE, .dblVal = x}; }
  static Value Currency(int64_t tenThousandths) { return {.type = VT_CY, .cyVal = tenThousandths}; }
  static Value Object(IDispatch* object) { return {.type = VT_DISPATCH, .pdispVal = object}; }
  static Value Chars(std::wstring_view s) { return {.type = VT_BSTR, .text{s.data(), s.size()}}; }
  static Value Whole(VARTYPE type, int32_t n) { return {.type = type, .cyVal = uint32_t(n)}; }
  static Value Array(VARTYPE element, SAFEARRAY* array) {
    return {.type = VARTYPE(VT_ARRAY | element), .parray = array};
  }

  // What lies at `address` in OLE Automation's form of `type`, and what a VARIANT holds or refers
  // to. Types stay as they are; one that the language lacks has no content and converts to nothing.
  static Value At(VARTYPE type, const void* address);
  static Value Of(const VARIANT& variant);

  bool IsArray() const { return type & VT_ARRAY; }
  bool IsMissing() const { return type == VT_ERROR && lVal == DISP_E_PARAMNOTFOUND; }
  std::wstring_view View() const { return {text.pChars, text.nLength}; }  // of a VT_BSTR

  uint8_t ToByte(Context& ctx) const;
  int16_t ToInteger(Context& ctx) const { return type == VT_I2 ? lVal : ConvertToInteger(ctx); }
  int32_t ToLong(Context& ctx) const {
    return type == VT_I4 || type == VT_I2 ? lVal : ConvertToLong(ctx);
  }
  float ToSingle(Context& ctx) const;
  double ToDouble(Context& ctx) const { return type == VT_R8 ? dblVal : ConvertToDouble(ctx); }
  int64_t ToCurrency(Context& ctx) const;
  DATE ToDate(Context& ctx) const;
  bool ToBoolean(Context& ctx) const;
  IDispatch* ToObject(Context& ctx) const;  // borrowed
  Text ToString(Context& ctx) const { return type == VT_BSTR ? Text(View()) : ConvertToText(ctx); }

  // Fills an empty VARIANT with a copy of the value, as it is or converted to `as` (VT_VARIANT:
  // as it is; VT_VOID and VT_EMPTY: nothing). A record has no such form: Type mismatch.
  void CopyToVariant(Context& ctx, VARIANT& out) const;
  void ToVariantAs(Context& ctx, VARTYPE as, VARIANT& out) const;

  // The number, date or Boolean that the value converts to; Type mismatch for any other type.
  Value ToSimple(Context& ctx, VARTYPE as) const;

  // Converts the value and puts it at `address` in OLE Automation's form of `as`, releasing what
  // was there. After a failed conversion the old value stays.
  void StoreAt(Context& ctx, VARTYPE as, void* address) const;

 private:
  int16_t ConvertToInteger(Context& ctx) const;
  int32_t ConvertToLong(Context& ctx) const;
  double ConvertToDouble(Context& ctx) const;
  Text ConvertToText(Context& ctx) const;
};

// Halves go away from zero, unlike OLE's own conversions.
inline double RoundHalfAway(double x) { return std::trunc(x + std::copysign(0.5, x)); }

// Reads an object's default property into an empty VARIANT; false after raising the failure.
bool InvokeDefaultProperty(Context& ctx, IDispatch* object, VARIANT& result);

}  // namespace talmic
