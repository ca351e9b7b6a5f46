// The types and the slots of declared variables.
#pragma once

#include <cstdint>
#include <vector>

#include "core/compiler/parse_node.h"

namespace talmic {

struct Compiler;
struct TypeDesc;

// What Variable::SetType takes.
struct DeclaredType {
  VARTYPE type = VT_VARIANT;
  uint16_t nLength = 0;
  const TypeDesc* pRecord = nullptr;
};

// A type that a variable can have with no more said about it: neither record nor array.
constexpr bool IsValueType(VARTYPE type) {
  return (type >= VT_I2 && type <= VT_DISPATCH) || type == VT_BOOL || type == VT_VARIANT ||
         type == VT_UI1;
}

inline bool IsDeclaredName(const ParseNode& node) {
  return node.nKind == NodeKind::DefIdent || node.nKind == NodeKind::DefArrayName;
}

// The SetType that follows a name being declared and its bounds, or null.
ParseNode* AsClauseOf(const ParseNode& name);

// The type that a name's suffix or As clause gives it.
DeclaredType TypeOfDeclaration(Compiler& compiler, const ParseNode& name);

// Gives the name a new meaning of that kind. Inside a procedure, its meaning in the module comes
// back at the end. False after raising an error.
bool MakeLocal(Compiler& compiler, const ParseNode& name, Token kind);

// Gives the name a new slot.
void AllocVariableStorage(Compiler& compiler, const ParseNode& name, const DeclaredType& declared);

// Declares those variables of a procedure's Dim or Static that all its activations share.
void DeclareStaticVariables(Compiler& compiler, ParseNode& statement);

// Declares the others, or all of a statement outside procedures. Gives the slots that the statement
// empties each time it runs.
std::vector<int> DeclareVariables(Compiler& compiler, ParseNode& statement);

}  // namespace talmic
