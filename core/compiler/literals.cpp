// From the text of a literal to its constant.

#include "core/compiler/literals.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/context.h"
#include "core/values/number_text.h"

namespace talmic {
namespace {

// Counted without the two "#" signs. A longer text is taken for no date at all.
constexpr size_t kMaxDateLength = 399;

// Without a suffix, 5 becomes an Integer and 40000 a Long. VT_I4 makes 5 a Long too, while VT_I2
// refuses 40000.
std::optional<Value> WholeValue(int32_t number, VARTYPE suffix) {
  const bool fitsInteger = std::in_range<int16_t>(number);
  if (suffix == VT_I2 && !fitsInteger) return std::nullopt;
  return fitsInteger && suffix != VT_I4 ? Value::Integer(number) : Value::Long(number);
}

// A whole number takes the smallest of Integer, Long and Double that holds it.
std::optional<Value> IntegerValue(std::wstring_view text) {
  const VARTYPE suffix = TypeCharToVarType(text.back());
  if (text.starts_with(L'&')) {
    const std::optional<int32_t> number = ParseRadixLiteral(text);
    return number ? WholeValue(*number, suffix) : std::nullopt;
  }
  const double number = ParseDecimal(text);
  if (number <= std::numeric_limits<int32_t>::max()) return WholeValue(number, suffix);
  // A suffix forbids widening: 3000000000 becomes a Double when it stands alone and is refused
  // with any suffix.
  if (suffix != VT_EMPTY || !std::isfinite(number)) return std::nullopt;
  return Value::Double(number);
}

std::optional<Value> RealValue(std::wstring_view text) {
  if (text.starts_with(L'#')) {
    const std::optional<double> date = ReadDateLiteral(text);
    return date ? std::optional(Value::Date(*date)) : std::nullopt;
  }
  const double number = ParseDecimal(text);
  return std::isfinite(number) ? std::optional(Value::Double(number)) : std::nullopt;
}

}  // namespace

std::optional<double> ReadDateLiteral(std::wstring_view text) {
  // Cuts off both ends unseen, so the text must have its two signs. The copy also supplies the
  // terminating null that VarDateFromStr needs and a view lacks.
  std::wstring inside(text.substr(1, text.size() - 2));
  // OLE would find a date in `Close #1, #2` and in `Print #1, 2#`, where a file's number stands.
  const size_t afterNumber = inside.find_first_not_of(L"0123456789 \t");
  // Between the signs of `Close #1, #2` stands `1, `, where a comma follows the digits. In
  // `1/2/1999` a slash does, so that goes on to OLE.
  const bool isFileNumber = afterNumber != inside.npos && inside[afterNumber] == L',';
  if (isFileNumber || inside.size() > kMaxDateLength) return std::nullopt;
  DATE date;
  if (FAILED(VarDateFromStr(inside.data(), LOCALE_NEUTRAL, 0, &date))) return std::nullopt;
  return date;
}

HRESULT DefineLiteral(Context& ctx, SymbolRecord& literal) {
  // A text seen before keeps its constant.
  if (literal.nSlot != 0) return S_OK;
  const std::wstring_view text = literal.pszName;
  const std::optional<Value> value =
      literal.kind == Token::IntegerLiteral ? IntegerValue(text) : RealValue(text);
  if (!value) return E_SCRIPT_SYNTAX;
  // The suffix "!" changes the symbol's type only; the constant is stored as it was computed.
  literal.vType = text.ends_with(L'!') ? VARTYPE{VT_R4} : value->type;
  literal.nSlot = ctx.store.AddLiteral(*value, literal.nSelf);
  return ctx.Status();
}

}  // namespace talmic
