// The built-ins that format values for the user's locale through OLE Automation.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

// Without a pattern, a number reads as it does everywhere else, in every locale.
Bstr Format(Context& ctx, const Value& value, const std::wstring& pattern);
Bstr FormatDateTime(Context& ctx, OwnedVariant& date, int16_t namedFormat);
Bstr MonthName(Context& ctx, int16_t month, int16_t abbreviate);
Bstr WeekdayName(Context& ctx, int16_t weekDay, int16_t abbreviate, int16_t firstDay);

// These leave the decimals, a leading zero, parentheses and grouping to the locale.
Bstr FormatCurrency(Context& ctx, OwnedVariant& number);
Bstr FormatNumber(Context& ctx, OwnedVariant& number);
Bstr FormatPercent(Context& ctx, OwnedVariant& number);

}  // namespace talmic::builtins
