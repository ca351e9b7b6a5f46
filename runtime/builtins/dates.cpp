#include "runtime/builtins/dates.h"

#include <cmath>

#include "runtime/builtins/numbers.h"

namespace talmic::builtins {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
constexpr int kSecondsPerHour = kMinutesPerHour * kSecondsPerMinute;
constexpr int kSecondsPerDay = kHoursPerDay * kSecondsPerHour;
constexpr int kDaysPerWeek = 7;
constexpr int kMonthsPerQuarter = 3;
constexpr int kMonthsPerYear = 12;

// Day 0 is a Saturday.
constexpr int kWeekDayOfDayZero = 6;

OleDate ReadClock(ULONG parts) {
  UDATE now{};
  GetLocalTime(&now.st);
  OleDate date;
  VarDateFromUdate(&now, parts, &date.value);
  return date;
}

SYSTEMTIME FieldsOf(OleDate date) {
  UDATE fields{};
  VarUdateFromDate(date.value, 0, &fields);
  return fields.st;
}

int DayNumber(OleDate date) { return date.value; }

int MonthNumber(OleDate date) { return Year(date) * kMonthsPerYear + Month(date); }

// A day taken half a second longer than it is makes up for the fraction's rounding error. The
// fraction of a date before day 0 is negative, yet counts forward from midnight.
int SecondOfDay(OleDate date) { return std::fabs(TimeValue(date).value) * (kSecondsPerDay + 0.5); }

// How many beginnings of a unit of `seconds` lie between two dates.
double UnitsBetween(OleDate from, OleDate to, int seconds) {
  const auto units = [&](OleDate date) {
    return std::trunc(std::trunc(date.value * kSecondsPerDay + 0.5) / seconds);
  };
  return units(to) - units(from);
}

}  // namespace

OleDate Now() { return ReadClock(0); }

OleDate Today() { return ReadClock(VAR_DATEVALUEONLY); }

OleDate Time() { return ReadClock(VAR_TIMEVALUEONLY); }

float Timer() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wHour * kSecondsPerHour + now.wMinute * kSecondsPerMinute + now.wSecond +
         now.wMilliseconds / 1000.0;
}

OleDate DateSerial(Context& ctx, int16_t year, int16_t month, int16_t day) {
  UDATE fields{};
  fields.st.wYear = year;
  fields.st.wMonth = month;
  fields.st.wDay = day;
  OleDate date;
  ctx.Check(VarDateFromUdate(&fields, VAR_DATEVALUEONLY, &date.value));
  return date;
}

OleDate TimeSerial(int16_t hour, int16_t minute, int16_t second) {
  const double seconds = hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
  return {seconds / kSecondsPerDay};
}

OleDate DateValue(OleDate date) { return {std::trunc(date.value)}; }

OleDate TimeValue(OleDate date) { return {date.value - DateValue(date).value}; }

int16_t Year(OleDate date) { return FieldsOf(date).wYear; }

int16_t Month(OleDate date) { return FieldsOf(date).wMonth; }

int16_t Day(OleDate date) { return FieldsOf(date).wDay; }

int16_t WeekDay(OleDate date) {
  return (DayNumber(date) % kDaysPerWeek + kWeekDayOfDayZero) % kDaysPerWeek + 1;
}

int16_t Hour(OleDate date) { return SecondOfDay(date) / kSecondsPerHour % kHoursPerDay; }

int16_t Minute(OleDate date) { return SecondOfDay(date) / kSecondsPerMinute % kMinutesPerHour; }

int16_t Second(OleDate date) { return SecondOfDay(date) % kSecondsPerMinute; }

int32_t DateDiff(Context& ctx, std::wstring_view interval, OleDate from, OleDate to) {
  const int days = DayNumber(to) - DayNumber(from);
  if (interval == L"d" || interval == L"y") return days;
  if (interval == L"w") return days / kDaysPerWeek;
  if (interval == L"ww") return (days + FieldsOf(from).wDayOfWeek) / kDaysPerWeek;
  if (interval == L"h") return Fix(ctx, UnitsBetween(from, to, kSecondsPerHour));
  if (interval == L"n") return Fix(ctx, UnitsBetween(from, to, kSecondsPerMinute));
  if (interval == L"s") return Fix(ctx, UnitsBetween(from, to, 1));
  if (interval == L"m") return MonthNumber(to) - MonthNumber(from);
  if (interval == L"q") return (MonthNumber(to) - MonthNumber(from)) / kMonthsPerQuarter;
  if (interval == L"yyyy") return Year(to) - Year(from);
  ctx.RaiseRuntimeError(RuntimeError::InvalidCall);
  return 0;
}

std::optional<DATE> ParseDate(std::wstring_view text) {
  DATE date;
  if (FAILED(VarDateFromStr(std::wstring(text).data(), 0, 0, &date))) return std::nullopt;
  return date;
}

}  // namespace talmic::builtins
