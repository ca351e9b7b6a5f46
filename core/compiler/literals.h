// The values of number and date literals.
#pragma once

#include <optional>
#include <string_view>

#include "core/symbols.h"

namespace talmic {

class Context;

// The date between the "#" signs at the text's two ends, if it is one.
std::optional<double> ReadDateLiteral(std::wstring_view text);

// Gives the symbol of a number or a date its type and its constant, which every use of that text
// shares. E_SCRIPT_SYNTAX, not yet raised, for a number that its type cannot hold.
HRESULT DefineLiteral(Context& ctx, SymbolRecord& literal);

}  // namespace talmic
