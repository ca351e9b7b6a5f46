/*
 * Classifies and measures values by their VARTYPE. The tests answer false for types they don't
 * list and raise no error themselves, whereas Len raises TypeMismatch for a type that has no
 * length. Len tries LengthOfText first and reads the whole value only where that gives nothing.
 */
#include "runtime/builtins/types.h"

#include <utility>

#include "core/values/array.h"
#include "core/values/number_text.h"
#include "runtime/builtins/dates.h"

namespace talmic::builtins {
namespace {

// Scripts compare with these texts, odd as some of them are.
constexpr std::pair<VARTYPE, std::wstring_view> kTypeNames[] = {
    {VT_EMPTY, L"Empty"},
    {VT_NULL, L"Null"},
    {VT_I2, L"Integer"},
    {VT_I4, L"Long"},
    {VT_R4, L"Single"},
    {VT_R8, L"Double"},
    {VT_CY, L"Currency"},
    {VT_DATE, L"Date"},
    {VT_BSTR, L"String"},
    {VT_DISPATCH, L"Dispatch"},
    {VT_ERROR, L"Error"},
    {VT_BOOL, L"Boolean"},
    {VT_VARIANT, L"Variant"},
    {VT_UNKNOWN, L"IUnknown *"},
    {VT_UI1, L"Type"},
    {VT_UINT, L"Unsigned int"},
    {VT_VOID, L"Void"},
    {VT_PTR, L"Void *"},
    {VT_USERDEFINED, L"User Defined Type"},
    {kProcedureType, L"Function"},
    {kDialogType, L"Dialog"},
};

}  // namespace

Value CVErr(int16_t number) {
  // The number goes into the low word of a control-facility error code: 11 gives 0x800A000B.
  return Value::Error(MAKE_SCODE(SEVERITY_ERROR, FACILITY_CONTROL, 0) + number);
}

Value Choose(BuiltinCall& call, int16_t index) {
  // Argument 0 is the index itself, so the choices start at 1 and the bound is strict. With two
  // choices there are three arguments: 2 picks the last and 3 gives Null. Only the chosen argument
  // is read.
  return index > 0 && index < std::ssize(call.args) ? call.args[index]->Read() : Value::Null();
}

// A String counts if it parses as a date; a number doesn't, although it could be converted to one.
bool IsDate(const Value& value) {
  return value.type == VT_BSTR ? ParseDate(value.View()).has_value() : value.type == VT_DATE;
}

// Empty and Boolean count as numeric, while Currency and Date fall through to false.
bool IsNumeric(const Value& value) {
  switch (value.type) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_UI1:
      return true;
    default:
      return value.type == VT_BSTR && IsNumericString(value.View());
  }
}

std::wstring_view TypeName(const Value& value) {
  for (const auto& [type, name] : kTypeNames) {
    if (type == value.type) return name;
  }
  return L"Unrecognized type";
}

// Len of a String, of a Variant that holds one, or of a String field.
std::optional<int32_t> LengthOfText(Variable* cell) {
  std::wstring_view text;
  return cell && FastCell(*cell).GetText(text) ? std::optional<int32_t>(text.size()) : std::nullopt;
}

int32_t Len(Context& ctx, Variable* cell) {
  if (!cell) return 0;
  if (const std::optional<int32_t> length = LengthOfText(cell)) return *length;

  const Value value = cell->Read();
  switch (value.type) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
    case VT_BSTR:
      // A String of fixed length reports its declared length, whatever it holds at the moment; 0
      // means that it has none.
      return cell->GetFixedLength() ? cell->GetFixedLength() : value.View().size();
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
    case VT_UI1:
      return ElementSize(value.type, nullptr);
    case VT_USERDEFINED:
      return value.pType->nSize;
    default:
      ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
      return 0;
  }
}

}  // namespace talmic::builtins
