// Dim, Static and Global.

#include "core/compiler/storage.h"

#include <algorithm>

#include "core/compiler/actions.h"
#include "core/compiler/compiler.h"
#include "core/compiler/constants.h"
#include "core/compiler/dialog_definition.h"
#include "core/compiler/host_types.h"
#include "core/context.h"
#include "core/values/array.h"
#include "platform/text.h"

namespace talmic {
namespace {

// `As SomeName`: an object of any class, or a record of the host's type library.
bool NamesClass(const ParseNode& as) {
  return as.nValue == VT_DISPATCH && !as.pSymbol->IsKeyword();
}

DeclaredType TypeOfAsClause(Compiler& compiler, const ParseNode& as) {
  Context& ctx = compiler.ctx;
  DeclaredType declared{.type = static_cast<VARTYPE>(as.nValue)};
  if (as.pChild) {
    const int32_t length = ConstantToLong(compiler, *as.pChild->pChild);
    if (length < 0) compiler.RaiseLimitAtNode(Limit::NegativeStringLength, as);
    if (length > INT16_MAX) compiler.RaiseLimitAtNode(Limit::FixedStringLength, as);
    declared.nLength = ctx.Failed() ? 0 : length;
  } else if (declared.type == VT_USERDEFINED) {
    declared.pRecord = ctx.store.FindTypeDesc(as.pSymbol->nSelf);
    if (!declared.pRecord) compiler.RaiseErrorAtNode(DISP_E_UNKNOWNNAME, as, as.pSymbol->pszName);
  } else if (NamesClass(as)) {
    declared.pRecord = ImportHostRecordType(ctx, *as.pSymbol);
    if (declared.pRecord) declared.type = VT_USERDEFINED;
  }
  return declared;
}

bool IsDialogVariable(const ParseNode& name) {
  const ParseNode* as = AsClauseOf(name);
  return name.nKind == NodeKind::DefIdent && as && as->nValue == kDialogType;
}

bool IsStatic(const ParseNode& statement, const ParseNode& name) {
  return statement.nKind == NodeKind::Static || IsDialogVariable(name);
}

bool HidesVariable(Context& ctx, const SymbolRecord& symbol) {
  return symbol.HidesModuleLevel() && ctx.symbols[symbol.nIndex].nSlot;
}

// An array that has no bounds yet may be declared once more. It keeps its slot, which the code so
// far refers to, so the cells of a record's fields must stay as they are.
bool CanRedeclare(Compiler& compiler, int slot, const DeclaredType& declared) {
  const Variable& cell = compiler.ctx.store[slot];
  const ProcedureDesc* procedure = compiler.pCurrentProc;
  if (procedure && std::ranges::count(procedure->params, slot, &Parameter::nSlot)) return false;
  return (declared.type & cell.GetType() & VT_ARRAY) && !cell.GetArray() &&
         cell.GetRecordType() == declared.pRecord;
}

// A name that has only been called so far is free to become a variable.
bool FreeName(Compiler& compiler, const ParseNode& name) {
  SymbolRecord& symbol = *name.pSymbol;
  if (!symbol.nSlot) return true;
  const ProcedureDesc* desc = compiler.ctx.store[symbol.nSlot].GetProcedure();
  if (!desc || desc->kind != ProcedureKind::Undefined) {
    compiler.RaiseErrorAtNode(TYPE_E_AMBIGUOUSNAME, name, symbol.pszName);
    return false;
  }
  if (!MakeLocal(compiler, name, symbol.kind)) return false;
  if (symbol.kind == Token::DeclaredFuncName) symbol.kind = Token::Ident;
  return true;
}

void DeclareArray(Compiler& compiler, const ParseNode& name, const DeclaredType& declared) {
  Context& ctx = compiler.ctx;
  std::vector<SAFEARRAYBOUND> dimensions;
  for (const ParseNode& bounds : Siblings(name.pNext)) {
    if (bounds.nKind != NodeKind::Bounds) break;
    ParseNode* second = bounds.pChild->pNext;
    const int32_t first = ConstantToLong(compiler, *bounds.pChild);
    const auto dimension = second ? BoundsFromTo(first, ConstantToLong(compiler, *second))
                                  : BoundsFromTo(ctx.nOptionBase, first);
    if (!dimension) compiler.RaiseErrorAtNode(DISP_E_BADINDEX, bounds);
    if (ctx.Failed()) return;
    dimensions.push_back(*dimension);
  }
  if (dimensions.empty()) return;

  const VARTYPE element = BaseType(declared.type);
  SAFEARRAY* array = nullptr;
  if (ctx.Check(CreateArray(element, declared.pRecord, dimensions, true, &array))) {
    ctx.store[name.pSymbol->nSlot].AdoptArray(ctx, element, array);
  }
}

void ReportGlobal(Context& ctx, const SymbolRecord& symbol, VARTYPE type) {
  if (ctx.pfnDimVarW) {
    ctx.pfnDimVarW(&ctx, symbol.pszName, type);
  } else if (ctx.pfnDimVarA) {
    ctx.pfnDimVarA(&ctx, WideToAnsi(symbol.pszName).c_str());
  }
}

// Gives the variable's declared type.
VARTYPE DeclareVariable(Compiler& compiler, const ParseNode& name) {
  Context& ctx = compiler.ctx;
  SymbolRecord& symbol = *name.pSymbol;
  ctx.LocateAt(name.nPiece, name.nLine);
  const DeclaredType declared = TypeOfDeclaration(compiler, name);
  const ParseNode* as = AsClauseOf(name);
  if (declared.type == VT_DISPATCH && NamesClass(*as) && ctx.pTypeLib &&
      !FindHostType(ctx, as->pSymbol->pszName)) {
    compiler.RaiseErrorAtNode(TYPE_E_UNDEFINEDTYPE, *as, as->pSymbol->pszName);
  }
  if (ctx.Failed()) return declared.type;

  if (symbol.nSlot && CanRedeclare(compiler, symbol.nSlot, declared)) {
    ctx.store[symbol.nSlot].SetType(declared.type, declared.nLength, declared.pRecord);
  } else if (!FreeName(compiler, name)) {
    return declared.type;
  } else if (IsDialogVariable(name)) {
    symbol.nSlot = AllocUserTypeVariable(compiler, *as->pSymbol);
  } else {
    AllocVariableStorage(compiler, name, declared);
  }
  if (!ctx.Failed()) DeclareArray(compiler, name, declared);
  return declared.type;
}

}  // namespace

ParseNode* AsClauseOf(const ParseNode& name) {
  ParseNode* next = name.pNext;
  while (next && (next->nKind == NodeKind::Bounds || next->nKind == NodeKind::AsArray)) {
    next = next->pNext;
  }
  return next && next->nKind == NodeKind::SetType ? next : nullptr;
}

DeclaredType TypeOfDeclaration(Compiler& compiler, const ParseNode& name) {
  DeclaredType declared;
  if (const ParseNode* as = AsClauseOf(name)) declared = TypeOfAsClause(compiler, *as);
  if (name.nValue && name.nValue != declared.type) declared = {static_cast<VARTYPE>(name.nValue)};
  if (name.nKind == NodeKind::DefArrayName) declared.type |= VT_ARRAY;
  return declared;
}

bool MakeLocal(Compiler& compiler, const ParseNode& name, Token kind) {
  SymbolTable& symbols = compiler.ctx.symbols;
  SymbolRecord& symbol = *name.pSymbol;
  if (!symbols.InProcedure() || !symbol.IsModuleLevel()) {
    symbol.kind = kind;
    return true;
  }
  // A suffix written in this procedure has left its type on the module's record.
  if (!symbol.nSlot) symbol.vType = VT_EMPTY;
  if (symbols.Shadow(symbol, kind)) return true;
  compiler.RaiseErrorAtNode(E_SCRIPT_SYMBOL_TABLE_FULL, name);
  return false;
}

void AllocVariableStorage(Compiler& compiler, const ParseNode& name, const DeclaredType& declared) {
  Context& ctx = compiler.ctx;
  SymbolRecord& symbol = *name.pSymbol;
  if (!declared.pRecord && !IsValueType(BaseType(declared.type))) {
    compiler.RaiseErrorAtNode(HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE), name);
  } else if (declared.type == VT_USERDEFINED && HidesVariable(ctx, symbol)) {
    compiler.RaiseErrorAtNode(TYPE_E_AMBIGUOUSNAME, name, symbol.pszName);
  } else {
    symbol.nSlot =
        ctx.store.AddSlot(declared.type, symbol.nSelf, declared.nLength, declared.pRecord);
  }
}

void DeclareStaticVariables(Compiler& compiler, ParseNode& statement) {
  for (const ParseNode& name : Children(statement)) {
    if (compiler.ctx.Failed()) return;
    if (IsDeclaredName(name) && IsStatic(statement, name)) DeclareVariable(compiler, name);
  }
}

std::vector<int> DeclareVariables(Compiler& compiler, ParseNode& statement) {
  Context& ctx = compiler.ctx;
  const bool inProcedure = ctx.symbols.InProcedure();
  std::vector<int> emptied;
  for (const ParseNode& name : Children(statement)) {
    if (!IsDeclaredName(name) || (inProcedure && IsStatic(statement, name))) continue;
    const VARTYPE type = DeclareVariable(compiler, name);
    if (ctx.Failed()) break;
    if (inProcedure && IsValueType(type) && type != VT_DISPATCH) {
      emptied.push_back(name.pSymbol->nSlot);
    }
    if (!inProcedure && statement.nKind != NodeKind::Static) ReportGlobal(ctx, *name.pSymbol, type);
  }
  return emptied;
}

HRESULT ActGDim(Compiler& compiler, ParseNode& node) {
  DeclareVariables(compiler, node);
  return compiler.ctx.Status();
}

}  // namespace talmic
