// What the code generator needs of dialog definitions. Their grammar actions are in actions.h.
#pragma once

#include <optional>

#include "core/symbols.h"

namespace talmic {

struct Compiler;
struct DialogInfo;

// For a variable declared as the dialog `name`: gives the dialog new, empty fields, and answers
// with its slot. All variables of one dialog type are that one record.
int AllocUserTypeVariable(Compiler& compiler, SymbolRecord& name);

// The slot of a field, which is 0 until a variable is declared; none when there is no such field.
std::optional<int> FindDialogField(const DialogInfo& info, const SymbolRecord& name);

}  // namespace talmic
