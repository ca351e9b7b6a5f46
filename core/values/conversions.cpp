// The conversions between the language's types.

#include <cfloat>
#include <limits>

#include "core/context.h"
#include "core/values/array.h"
#include "core/values/number_text.h"
#include "core/values/value.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// Significant digits, not decimals: the Single nearest 0.1 prints as "0.1" without its binary
// tail, and 1234567 as "1.23457e+06".
constexpr int kSingleDigits = 6;
constexpr int kDoubleDigits = 14;
// Currency is a whole count of ten-thousandths, so 1.5 is held as 15000.
constexpr int64_t kCurrencyScale = 10000;

// Raises the error and still answers with a zero, null or empty result, so only the context tells
// a failure from a real zero. That zero also passes the range checks of Narrow, Round and
// ToSingle, so a failed inner conversion isn't followed by a second error from them.
template <typename Result>
Result Refuse(Context& ctx, RuntimeError error) {
  ctx.RaiseRuntimeError(error);
  return Result();
}

template <typename Whole>
Whole Narrow(Context& ctx, int32_t n) {
  return std::in_range<Whole>(n) ? n : Refuse<Whole>(ctx, RuntimeError::Overflow);
}

template <typename Whole>
Whole Round(Context& ctx, double x) {
  using Limits = std::numeric_limits<Whole>;
  const double moved = x + std::copysign(0.5, x);
  // The check is made on the moved value, before the cast, which is undefined out of range. For a
  // Long 2147483647.4 still fits and 2147483647.5 overflows. Not a number fails both comparisons
  // and overflows too.
  const bool fits = moved > Limits::min() - 1.0 && moved < Limits::max() + 1.0;
  return fits ? static_cast<Whole>(moved) : Refuse<Whole>(ctx, RuntimeError::Overflow);
}

// Tries the quick strict reader first and applies the slower rules only to what it declines.
// Without the lenient option "12abc" and "1e5" are mismatches; with it they read as 12 and 100000.
// Blank text counts as numeric and gives 0.
double TextToDouble(Context& ctx, std::wstring_view text) {
  if (const std::optional<double> plain = ParsePlainNumber(text)) return *plain;
  if (!ctx.HasOption(TAL_OPTION_LENIENT_NUMBERS) && !IsNumericString(text)) {
    return Refuse<double>(ctx, RuntimeError::TypeMismatch);
  }
  if (const auto number = ParseNumber(text)) return *number;
  // ParseNumber has no value only for an &H or &O number of more than 32 bits, such as
  // &H100000000. The context's state decides which kind of error that is.
  if (ctx.state == ContextState::Compiled) return Refuse<double>(ctx, RuntimeError::Overflow);
  ctx.RaiseError(E_SCRIPT_SYNTAX);
  return 0;
}

// An object's default property as OLE converts it; all zero after an error.
OwnedVariant DefaultPropertyAs(Context& ctx, IDispatch* object, VARTYPE type) {
  OwnedVariant property;
  if (InvokeDefaultProperty(ctx, object, property) &&
      ctx.Check(VariantChangeType(&property, &property, 0, type))) {
    return property;
  }
  // A fresh variant, not the half-converted one, so callers can read whichever union member they
  // asked for and find zero.
  return {};
}

// Takes 0x800A0000 off the code to get back the script's number: 0x800A07FA gives "Error 2042". A
// missing argument has a code outside that range and is mapped by hand.
Text ErrorText(SCODE code) {
  const uint32_t number = code == DISP_E_PARAMNOTFOUND
                              ? static_cast<uint32_t>(RuntimeError::NamedArgumentNotFound)
                              : code - static_cast<uint32_t>(MAKE_SCODE(1, FACILITY_CONTROL, 0));
  return Text(L"Error " + FormatWhole(number));
}

Text BytesAsText(const SAFEARRAY* bytes) {
  const size_t count = ElementCount(bytes);
  if (count == 0) return {};
  const std::string_view ansi(static_cast<const char*>(bytes->pvData), count);
  // The text ends at the first zero byte, so 65, 66, 0, 67 gives "AB"; with no zero byte, substr
  // takes the whole array.
  return Text(AnsiToWide(ansi.substr(0, ansi.find('\0'))));
}

// For the types whose text follows OLE's locale rules, unlike the numbers that FormatWhole and
// FormatReal write.
template <auto Format>
Text LocaleText(Context& ctx, auto value) {
  Bstr text;
  ctx.Check(text.Kept(Format(value, 0, 0, text.Put())));
  return Text(std::wstring(text.View()));
}

}  // namespace

bool InvokeDefaultProperty(Context& ctx, IDispatch* object, VARIANT& result) {
  if (!object) return Refuse<bool>(ctx, RuntimeError::ObjectNotSet);
  // The property's code may drop the last other reference to the object while it runs, so one is
  // held until the call is over.
  const CComPtr2<IDispatch> keptAlive(object);
  DISPPARAMS none{};
  return ctx.CheckInvoke(*object, DISPID_VALUE, DISPATCH_PROPERTYGET, none, &result);
}

uint8_t Value::ToByte(Context& ctx) const {
  switch (type) {
    case VT_BOOL:
      // True is -1 in lVal, which Narrow would refuse; as a Byte it is 255.
      return lVal ? UINT8_MAX : 0;
    case VT_DISPATCH:
      return DefaultPropertyAs(ctx, pdispVal, VT_UI1).bVal;
    case VT_ERROR:
      // Refused here because ToLong would hand out the error's code as if it were a number.
      return Refuse<uint8_t>(ctx, RuntimeError::TypeMismatch);
  }
  return Narrow<uint8_t>(ctx, ToLong(ctx));
}

int16_t Value::ConvertToInteger(Context& ctx) const {
  switch (type) {
    case VT_DISPATCH:
      return DefaultPropertyAs(ctx, pdispVal, VT_I2).iVal;
    case VT_ERROR:
      return Refuse<int16_t>(ctx, RuntimeError::TypeMismatch);
  }
  return Narrow<int16_t>(ctx, ToLong(ctx));
}

// An Error gives its raw code, which ToSimple relies on to make an Error from another; the
// narrower conversions therefore refuse Errors before they come here.
int32_t Value::ConvertToLong(Context& ctx) const {
  switch (type) {
    case VT_BOOL:
    case VT_UI1:
    case VT_ERROR:
      return lVal;
    case VT_DISPATCH:
      return DefaultPropertyAs(ctx, pdispVal, VT_I4).lVal;
  }
  // A double holds every 32-bit whole number exactly, so Integers and Longs that take this way
  // come back unchanged.
  return Round<int32_t>(ctx, ToDouble(ctx));
}

float Value::ToSingle(Context& ctx) const {
  if (type == VT_R4) return fltVal;
  const double x = ToDouble(ctx);
  // Infinity is refused along with anything beyond a Single's range, such as 1e39. Not a number
  // passes, since it compares false, and a value too small for a Single becomes 0.
  return std::fabs(x) > FLT_MAX ? Refuse<float>(ctx, RuntimeError::Overflow) : x;
}

double Value::ConvertToDouble(Context& ctx) const {
  switch (type) {
    case VT_EMPTY:
      return 0;
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
      return lVal;
    case VT_R4:
      return fltVal;
    case VT_DATE:
      return dblVal;
    case VT_BSTR:
      return TextToDouble(ctx, View());
    case VT_DISPATCH:
      return DefaultPropertyAs(ctx, pdispVal, VT_R8).dblVal;
  }
  return Refuse<double>(ctx, RuntimeError::TypeMismatch);
}

int64_t Value::ToCurrency(Context& ctx) const {
  switch (type) {
    case VT_CY:
      return cyVal;
    case VT_I2:
    case VT_I4:
    case VT_UI1:
      // The scale is 64 bits wide, so the product can't overflow even for the largest Long.
      return lVal * kCurrencyScale;
    case VT_DISPATCH:
      return DefaultPropertyAs(ctx, pdispVal, VT_CY).cyVal.int64;
  }
  // Scaling comes before rounding, which keeps four decimals: 1.23456 becomes 12345.6, then 12346,
  // that is 1.2346.
  return Round<int64_t>(ctx, ToDouble(ctx) * kCurrencyScale);
}

DATE Value::ToDate(Context& ctx) const {
  if (type == VT_DISPATCH) return DefaultPropertyAs(ctx, pdispVal, VT_DATE).date;
  if (type == VT_BSTR) {
    DATE date = 0;
    const bool isDate = SUCCEEDED(VarDateFromStr(Bstr(View()).Get(), 0, 0, &date));
    return isDate ? date : Refuse<DATE>(ctx, RuntimeError::TypeMismatch);
  }
  const DATE date = ToDouble(ctx);
  return IsDay(date) ? date : Refuse<DATE>(ctx, RuntimeError::Overflow);
}

bool Value::ToBoolean(Context& ctx) const {
  // Numbers are rounded to a Long first, so 0.4 is False and 0.5 is True, and 3e9 raises an
  // overflow instead of being True.
  if (type != VT_BSTR) return ToLong(ctx) != 0;
  VARIANT_BOOL truth = VARIANT_FALSE;
  return ctx.Check(VarBoolFromStr(Bstr(View()).Get(), 0, 0, &truth)) && truth;
}

// The pointer is lent without a new reference, so a caller that outlives this Value must take its
// own. Null may be an object variable set to nothing as well as a failure.
IDispatch* Value::ToObject(Context& ctx) const {
  return type == VT_DISPATCH ? pdispVal : Refuse<IDispatch*>(ctx, RuntimeError::TypeMismatch);
}

Text Value::ConvertToText(Context& ctx) const {
  switch (type) {
    case VT_EMPTY:
      return {};
    case VT_I2:
    case VT_I4:
    case VT_UI1:
      return Text(FormatWhole(lVal));
    case VT_R4:
      return Text(FormatReal(fltVal, kSingleDigits));
    case VT_R8:
      return Text(FormatReal(dblVal, kDoubleDigits));
    case VT_CY:
      return LocaleText<VarBstrFromCy>(ctx, CY{.int64 = cyVal});
    case VT_DATE:
      return LocaleText<VarBstrFromDate>(ctx, dblVal);
    case VT_BOOL:
      return Text(std::wstring_view(lVal ? L"True" : L"False"));
    case VT_ERROR:
      return ErrorText(lVal);
    case VT_DISPATCH:
      // The variant is a temporary that lasts to the end of this expression; the wstring copies
      // its characters before then.
      return Text(std::wstring(BstrView(DefaultPropertyAs(ctx, pdispVal, VT_BSTR).bstrVal)));
    case VT_ARRAY | VT_UI1:
      return BytesAsText(parray);
  }
  return Refuse<Text>(ctx, RuntimeError::TypeMismatch);
}

// When a conversion fails, the result is a zero of the type asked for. Only a type without a case
// here, such as a text or an object, gives a default Value.
Value Value::ToSimple(Context& ctx, VARTYPE as) const {
  switch (as) {
    case VT_I2:
      return Integer(ToInteger(ctx));
    case VT_I4:
      return Long(ToLong(ctx));
    case VT_R4:
      return Single(ToSingle(ctx));
    case VT_R8:
      return Double(ToDouble(ctx));
    case VT_CY:
      return Currency(ToCurrency(ctx));
    case VT_DATE:
      return Date(ToDate(ctx));
    case VT_ERROR:
      return Error(ToLong(ctx));
    case VT_BOOL:
      return Boolean(ToBoolean(ctx));
    case VT_UI1:
      return Byte(ToByte(ctx));
  }
  return Refuse<Value>(ctx, RuntimeError::TypeMismatch);
}

}  // namespace talmic
