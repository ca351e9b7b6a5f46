// The state that exists only while a compile runs, shared by the grammar actions and the code
// generator.
#pragma once

#include "core/compiler/parse_node.h"
#include "core/compiler/scanner.h"

namespace talmic {

class Context;
struct ProcedureDesc;

struct Compiler {
  explicit Compiler(Context& context);

  // The symbol of the token that the parser took last.
  SymbolRecord& CurrentSymbol() { return *scanner.Current().pSymbol; }

  // Makes the scanner's position the Context's, as it is when an action starts.
  void Locate();

  // The error that an action raised, or else what it returned.
  HRESULT Outcome(HRESULT actionResult) const;

  // Raises a syntax error at the token that the parser is looking at.
  HRESULT SyntaxError(const wchar_t* expected = nullptr);

  Context& ctx;
  Scanner scanner;

  // The Sub, Function or Declare being compiled. Whoever sets and clears it also calls the symbol
  // table's EnterProcedure and LeaveProcedure.
  ProcedureDesc* pCurrentProc = nullptr;
};

}  // namespace talmic
