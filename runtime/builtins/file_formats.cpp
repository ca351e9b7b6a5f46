#include "runtime/builtins/file_formats.h"

#include <algorithm>
#include <cstring>

#include "core/values/array.h"
#include "core/values/number_text.h"
#include "core/vm/operators.h"
#include "platform/text.h"
#include "runtime/builtins/dates.h"
#include "runtime/builtins/formats.h"
#include "runtime/builtins/types.h"

namespace talmic::builtins {
namespace {

constexpr std::wstring_view kBlanks = L" \t";

std::wstring_view SkipBlanks(std::wstring_view text) {
  return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

// A literal or a computed value may stand where a variable should.
void AssignUnlessConstant(Context& ctx, Variable& cell, const Value& value) {
  if (!cell.HoldsOwnValue()) cell.Assign(ctx, value);
}

// --- Writing items

// A part that is zero is left out.
std::wstring DateText(Context& ctx, const Value& date) {
  const bool hasDay = DateValue({date.dblVal}).value != 0;
  const bool hasTime = TimeValue({date.dblVal}).value != 0;
  if (!hasDay && !hasTime) return {};
  const wchar_t* pattern = !hasTime ? L"yyyy-mm-dd" : hasDay ? L"yyyy-mm-dd hh:nn:ss" : L"hh:nn:ss";
  return std::wstring(Format(ctx, date, pattern).View());
}

std::wstring ItemText(Context& ctx, const Value& item, ItemStyle style) {
  const auto delimited = [&](wchar_t mark, std::wstring text) {
    return style == ItemStyle::Delimited ? mark + text + mark : text;
  };
  switch (item.type) {
    case VT_BSTR:
      return delimited(L'"', std::wstring(item.View()));
    case VT_DATE:
      return delimited(L'#', DateText(ctx, item));
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_BOOL:
    case VT_UI1: {
      // The decimal comma of a locale's Currency would split the field.
      std::wstring text = item.ToString(ctx).Copy();
      std::ranges::replace(text, L',', L'.');
      return text;
    }
    default:
      return {};
  }
}

// --- Reading fields

// Write # does not escape the marks inside a field, so the closing one is the first that a comma or
// the end of the line follows. Failing that it is the first of all, or the end of the line.
size_t FindClosingMark(std::wstring_view text, wchar_t mark) {
  // Other writers put blanks between their fields, and then the marks that follow come in pairs.
  const size_t first = std::min(text.find(mark), text.size());
  const bool arePaired = std::ranges::count(text, mark) % 2 == 1;
  if (arePaired && text.find_first_of(kBlanks, first) == first + 1) return first;

  for (size_t at = first; at < text.size(); at = text.find(mark, at + 1)) {
    const std::wstring_view after = SkipBlanks(text.substr(at + 1));
    if (after.empty() || after.starts_with(L',')) return at;
  }
  return first;
}

// Beside the language's numeric texts, the form that very large and small numbers are written in.
bool IsNumber(std::wstring_view field) {
  const size_t e = std::min(field.find(L"e+"), field.find(L"e-"));
  if (e == field.npos) return IsNumericString(field);
  return e > 0 && IsNumericString(field.substr(0, e)) && IsNumericString(field.substr(e + 1));
}

Value BareField(Context& ctx, std::wstring_view field) {
  if (field.empty()) return {};
  if (!IsNumber(field)) return Value::Chars(field);
  const double x =
      IsNumericString(field) ? Value::Chars(field).ToDouble(ctx) : ParseDecimal(SkipBlanks(field));
  const bool isLong = x == std::trunc(x) && x >= INT32_MIN && x <= INT32_MAX;
  return isLong ? Value::Long(x) : Value::Double(x);
}

Value DateField(std::wstring_view field) {
  const std::optional<DATE> date = field.empty() ? 0 : ParseDate(field);
  return date ? Value::Date(*date) : Value::Chars(field);
}

// Leaves `rest` at what follows the field.
Value TakeField(Context& ctx, std::wstring_view& rest) {
  if (!rest.starts_with(L'"') && !rest.starts_with(L'#')) {
    const std::wstring_view field = rest.substr(0, rest.find(L','));
    rest.remove_prefix(field.size());
    return BareField(ctx, field);
  }
  const wchar_t mark = rest.front();
  const std::wstring_view field = rest.substr(1, FindClosingMark(rest.substr(1), mark));
  rest = SkipBlanks(rest.substr(std::min(field.size() + 2, rest.size())));
  return mark == L'#' ? DateField(field) : Value::Chars(field);
}

// --- Bytes

void WriteFixed(std::span<wchar_t> to, std::wstring_view text) {
  text = text.substr(0, to.size());
  std::ranges::fill(std::ranges::copy(text, to.begin()).out, to.end(), L' ');
}

bool IsSelfContained(VARTYPE type) { return type <= VT_DATE || type == VT_BOOL || type == VT_UI1; }

void CopySelfContainedVariant(std::byte* to, const std::byte* from) {
  VARIANT variant;
  std::memcpy(&variant, from, sizeof variant);
  if (!IsSelfContained(variant.vt)) return;
  VariantClear(reinterpret_cast<VARIANT*>(to));
  std::memcpy(to, &variant, sizeof variant);
}

// Copies the fields whose bytes mean the same in a file as in memory.
void CopySelfContainedFields(const TypeDesc& type, std::byte* toRecord,
                             const std::byte* fromRecord) {
  for (const TypeMember& member : type.members) {
    std::byte* to = toRecord + member.nOffset;
    const std::byte* from = fromRecord + member.nOffset;
    if (member.type == VT_USERDEFINED) {
      CopySelfContainedFields(*member.pNested, to, from);
    } else if (member.type == VT_VARIANT) {
      CopySelfContainedVariant(to, from);
    } else if (member.type == VT_BSTR) {
      std::memcpy(to, from, member.nLength * sizeof(wchar_t));
    } else if (IsSelfContained(member.type)) {
      std::memcpy(to, from, ElementSize(member.type, nullptr));
    }
  }
}

}  // namespace

std::wstring JoinItems(Context& ctx, Arguments items, ItemStyle style) {
  std::wstring line;
  for (size_t i = 0; i < items.size() && !ctx.Failed(); ++i) {
    if (i > 0 && style == ItemStyle::Delimited) line += L',';
    Variable property;
    line += ItemText(ctx, ValueCellOf(ctx, *items[i], property).Read(), style);
  }
  return line;
}

void AssignFields(Context& ctx, std::wstring_view line, Arguments variables) {
  for (size_t i = 0; i < variables.size() && !line.empty() && !ctx.Failed(); ++i) {
    if (i > 0) line = SkipBlanks(line.substr(line.starts_with(L',') ? 1 : 0));
    AssignUnlessConstant(ctx, *variables[i], TakeField(ctx, line));
  }
}

std::wstring DecodeText(std::string_view bytes) {
  INT tests = IS_TEXT_UNICODE_STATISTICS;
  if (!IsTextUnicode(bytes.data(), bytes.size(), &tests)) return AnsiToWide(bytes);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text;
}

std::string BytesOf(Context& ctx, Variable& cell) {
  std::string bytes(Len(ctx, &cell), '\0');
  if (bytes.empty()) return bytes;

  const Value value = cell.Read();
  if (value.type == VT_BSTR) {
    WideToAnsi(value.View()).copy(bytes.data(), bytes.size());
  } else if (value.type == VT_USERDEFINED) {
    CopySelfContainedFields(*value.pType, reinterpret_cast<std::byte*>(bytes.data()),
                            value.pRecord);
  } else {
    value.StoreAt(ctx, value.type, bytes.data());
  }
  return bytes;
}

void AssignBytes(Context& ctx, Variable& cell, std::string_view bytes) {
  if (bytes.empty() || cell.HoldsOwnValue()) return;
  const Value old = cell.Read();
  if (old.type == VT_BSTR) {
    const std::wstring text = AnsiToWide(bytes);
    // A fixed-length String keeps what it reads as it is, zeros included, as a field does.
    const std::span<wchar_t> fixed = cell.FixedCharacters();
    return fixed.empty() ? cell.Assign(ctx, Value::Chars(text)) : WriteFixed(fixed, text);
  }
  if (old.type != VT_USERDEFINED) return cell.Assign(ctx, Value::At(old.type, bytes.data()));

  Variable record;
  record.SetType(VT_USERDEFINED, 0, old.pType);
  record.Assign(ctx, old);
  CopySelfContainedFields(*old.pType, record.Read().pRecord,
                          reinterpret_cast<const std::byte*>(bytes.data()));
  cell.Assign(ctx, record.Read());
}

Variable& ValueCellOf(Context& ctx, Variable& cell, Variable& property) {
  if (cell.GetCurrentType() != VT_DISPATCH) return cell;
  FetchDefaultProperty(ctx, cell, property);
  return property;
}

}  // namespace talmic::builtins
