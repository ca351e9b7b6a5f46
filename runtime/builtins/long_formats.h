// Formatting past OLE's formatter, which builds its text in a buffer of 256 characters that it does
// not bound: a longer text would overrun the host's stack. Such a text is made here from shorter
// ones that OLE makes safely, or refused.
#pragma once

#include <optional>

#include "runtime/builtin.h"

namespace talmic::builtins {

// The types that Format writes as CStr does when it has no pattern, and whose digits it counts.
inline bool IsNumber(VARTYPE type) {
  return type == VT_I2 || type == VT_I4 || type == VT_R4 || type == VT_R8 || type == VT_UI1;
}

// The text of `value` in a nonempty `pattern` whenever OLE could overrun its buffer making it, or
// Overflow raised where no shorter texts make it; none where OLE can make it itself.
std::optional<Bstr> FormatPastPlatformBuffer(Context& ctx, const Value& value,
                                             const std::wstring& pattern);

// True for a text of more digits than FormatNumber takes.
bool HasTooManyDigits(const VARIANT& number);

}  // namespace talmic::builtins
