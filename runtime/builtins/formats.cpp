#include "runtime/builtins/formats.h"

namespace talmic::builtins {
namespace {

constexpr int kLocaleDecimals = -1;
constexpr int kLocaleChoice = -2;

// The text that one of OLE Automation's formatters makes of its leading arguments, without flags.
template <typename Formatter, typename... Args>
Bstr Formatted(Context& ctx, Formatter format, Args... args) {
  Bstr text;
  ctx.Check(format(args..., 0, text.Put()));
  return text;
}

// Without a pattern, these read as they do everywhere else.
bool IsNumber(VARTYPE type) {
  return type == VT_I2 || type == VT_I4 || type == VT_R4 || type == VT_R8 || type == VT_UI1;
}

Bstr FormatByLocale(Context& ctx, decltype(&VarFormatNumber) format, VARIANT& number) {
  return Formatted(ctx, format, &number, kLocaleDecimals, kLocaleChoice, kLocaleChoice,
                   kLocaleChoice);
}

}  // namespace

Bstr Format(Context& ctx, const Value& value, const std::wstring& pattern) {
  if (pattern.empty() && IsNumber(value.type)) return Bstr(value.ToString(ctx).View());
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
  return FormatByLocale(ctx, VarFormatNumber, number);
}

Bstr FormatPercent(Context& ctx, OwnedVariant& number) {
  return FormatByLocale(ctx, VarFormatPercent, number);
}

}  // namespace talmic::builtins
