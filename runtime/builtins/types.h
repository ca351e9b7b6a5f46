// The built-ins that convert a value, or say what it is.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

// CInt, CStr and their like: it is the passing of the argument that converts it.
template <typename T>
T Convert(T value) {
  return value;
}

Value CVErr(int16_t number);

// The argument at `index` after this one; Null when there is none.
Value Choose(BuiltinCall& call, int16_t index);

template <VARTYPE Type>
bool HasType(const Value& value) {
  return value.type == Type;
}

inline bool IsArray(const Value& value) { return value.IsArray(); }
inline bool IsMissing(const Value& value) { return value.IsMissing(); }
bool IsDate(const Value& value);
bool IsNumeric(const Value& value);

inline int16_t VarType(const Value& value) { return value.type; }
std::wstring_view TypeName(const Value& value);

// The characters of a text, and the bytes of anything else.
int32_t Len(Context& ctx, Variable* cell);
std::optional<int32_t> LengthOfText(Variable* cell);

}  // namespace talmic::builtins
