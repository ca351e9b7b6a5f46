// The state that exists only while a compile runs, shared by the grammar actions and the code
// generator.
#pragma once

#include <unordered_set>

#include "core/compiler/code_generator.h"
#include "core/compiler/dialog_builder.h"
#include "core/compiler/parse_node.h"
#include "core/compiler/scanner.h"
#include "core/errors/codes.h"

namespace talmic {

class Context;
struct ProcedureDesc;

struct Compiler {
  explicit Compiler(Context& context);

  // Makes the scanner's position the Context's, as it is when an action starts.
  void Locate();

  // The error that an action raised, or else what it returned.
  HRESULT Outcome(HRESULT actionResult) const;

  HRESULT RaiseErrorAtNode(HRESULT hr, const ParseNode& node, const wchar_t* detail = nullptr);
  HRESULT RaiseLimitAtNode(Limit limit, const ParseNode& node);

  // Between these two, the names that get a meaning are local.
  void EnterProcedure(SymbolRecord& name, ProcedureDesc& desc);
  void LeaveProcedure();

  Context& ctx;
  Scanner scanner;
  CodeGenerator generator{*this, ctx};

  // The Sub, Function or Declare being compiled.
  ProcedureDesc* pCurrentProc = nullptr;

  // The variables that the current module item declares. They get their slots when it is complete.
  std::unordered_set<const SymbolRecord*> declaredNames;
  // The names that it has assigned to so far, which are variables even without a declaration.
  std::unordered_set<const SymbolRecord*> assignedNames;

  bool bAtFirstItem = true;

  DialogBuilder dialog{ctx};
};

}  // namespace talmic
