#include "runtime/builtins/formats.h"

#include <optional>
#include <utility>

#include "runtime/builtins/long_formats.h"

namespace talmic::builtins {
namespace {

constexpr int kLocaleDecimals = -1;
constexpr int kLocaleChoice = -2;

// The text that one of OLE Automation's formatters makes of its leading arguments, without flags.
template <typename Formatter, typename... Args>
Bstr Formatted(Context& ctx, Formatter format, Args... args) {
  Bstr text;
  ctx.Check(text.Kept(format(args..., 0, text.Put())));
  return text;
}

// The platform's formatters refuse an array, and keep a copy of it when they do: one holding
// objects would keep them alive. So an array is refused here, as they would.
Bstr FormatByLocale(Context& ctx, decltype(&VarFormatNumber) format, VARIANT& number) {
  if (number.vt & VT_ARRAY) {
    ctx.RaiseError(DISP_E_TYPEMISMATCH);
    return {};
  }
  return Formatted(ctx, format, &number, kLocaleDecimals, kLocaleChoice, kLocaleChoice,
                   kLocaleChoice);
}

}  // namespace

Bstr Format(Context& ctx, const Value& value, const std::wstring& pattern) {
  if (pattern.empty() && IsNumber(value.type)) return Bstr(value.ToString(ctx).View());
  if (!pattern.empty()) {
    if (std::optional<Bstr> made = FormatPastPlatformBuffer(ctx, value, pattern))
      return std::move(*made);
  }
  OwnedVariant variant;
  value.CopyToVariant(ctx, variant);
  return Formatted(ctx, VarFormat, &variant, Bstr(pattern).Get(), 0, 0);
}

Bstr FormatDateTime(Context& ctx, OwnedVariant& date, int16_t namedFormat) {
  return Formatted(ctx, VarFormatDateTime, &date, namedFormat);
}

Bstr MonthName(Context& ctx, int16_t month, int16_t abbreviate) {
  return Formatted(ctx, VarMonthName, month, abbreviate);
}

Bstr WeekdayName(Context& ctx, int16_t weekDay, int16_t abbreviate, int16_t firstDay) {
  return Formatted(ctx, VarWeekdayName, weekDay, abbreviate, firstDay);
}

Bstr FormatCurrency(Context& ctx, OwnedVariant& number) {
  return FormatByLocale(ctx, VarFormatCurrency, number);
}

Bstr FormatNumber(Context& ctx, OwnedVariant& number) {
  if (HasTooManyDigits(number)) {
    ctx.RaiseError(DISP_E_TYPEMISMATCH);
    return {};
  }
  return FormatByLocale(ctx, VarFormatNumber, number);
}

Bstr FormatPercent(Context& ctx, OwnedVariant& number) {
  return FormatByLocale(ctx, VarFormatPercent, number);
}

}  // namespace talmic::builtins
