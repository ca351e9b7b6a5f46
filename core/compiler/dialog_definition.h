// What the code generator needs of dialog definitions. Their grammar actions are in actions.h.
#pragma once

#include "core/symbols.h"

namespace talmic {

struct Compiler;

// For a variable declared as the dialog `name`: gives the dialog new, empty fields, and answers
// with its slot. All variables of one dialog type are that one record.
int AllocUserTypeVariable(Compiler& compiler, SymbolRecord& name);

}  // namespace talmic
