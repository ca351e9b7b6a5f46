// The built-ins of the clock and the calendar.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

OleDate Now();
OleDate Today();
OleDate Time();
float Timer();

OleDate DateSerial(Context& ctx, int16_t year, int16_t month, int16_t day);
OleDate TimeSerial(int16_t hour, int16_t minute, int16_t second);
OleDate DateValue(OleDate date);
OleDate TimeValue(OleDate date);

int16_t Year(OleDate date);
int16_t Month(OleDate date);
int16_t Day(OleDate date);
int16_t WeekDay(OleDate date);
int16_t Hour(OleDate date);
int16_t Minute(OleDate date);
int16_t Second(OleDate date);

int32_t DateDiff(Context& ctx, std::wstring_view interval, OleDate from, OleDate to);

// The date that a text spells in the user's locale, if any.
std::optional<DATE> ParseDate(std::wstring_view text);

}  // namespace talmic::builtins
