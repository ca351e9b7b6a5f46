// Folding, and the definition of constants.

#include "core/compiler/constants.h"

#include <string>

#include "core/compiler/actions.h"
#include "core/compiler/compiler.h"
#include "core/compiler/operator_nodes.h"
#include "core/compiler/storage.h"
#include "core/context.h"
#include "core/vm/operators.h"

namespace talmic {
namespace {

// A number, a text, True, False or the name of a constant.
int SlotOfLeaf(Compiler& compiler, const ParseNode& leaf) {
  Context& ctx = compiler.ctx;
  SymbolRecord& symbol = *leaf.pSymbol;
  if (symbol.nSlot) return symbol.nSlot;
  if (leaf.nKind == NodeKind::String) {
    return symbol.nSlot = ctx.store.AddLiteral(Value::Chars(symbol.Unquoted()), symbol.nSelf);
  }
  compiler.RaiseErrorAtNode(DISP_E_UNKNOWNNAME, leaf, symbol.pszName);
  return ctx.nEmptySlot;
}

// The cell with the node's value: a constant's own, or else `result`. It recurses only into right
// operands, whose nesting the parser limits.
const Variable& FoldConstant(Compiler& compiler, ParseNode& node, Variable& result) {
  Context& ctx = compiler.ctx;
  const std::vector<ParseNode*> spine = LeftSpine(node, FoldedOpcode);
  const ParseNode& first = spine.empty() ? node : *spine.front()->pChild;
  const Variable* left = &ctx.store[SlotOfLeaf(compiler, first)];
  for (const ParseNode* operation : spine) {
    Variable folded;
    const Variable& right = FoldConstant(compiler, *operation->pChild->pNext, folded);
    EvalBinary(ctx, *FoldedOpcode(operation->nKind), *left, right, result);
    left = &result;
  }
  return *left;
}

// The smallest Integer and Long have no opposite of their own type.
std::optional<Value> Negated(const Value& value) {
  switch (value.type) {
    case VT_I2:
      return value.lVal == INT16_MIN ? Value::Long(-value.lVal) : Value::Integer(-value.lVal);
    case VT_I4:
      return value.lVal == INT32_MIN ? Value::Double(-1.0 * value.lVal) : Value::Long(-value.lVal);
    case VT_R4:
      return Value::Double(-value.fltVal);
    case VT_R8:
      return Value::Double(-value.dblVal);
    default:
      return std::nullopt;
  }
}

}  // namespace

bool IsConstant(const ParseNode& node) {
  return node.nKind == NodeKind::IntNum || node.nKind == NodeKind::String ||
         FoldedOpcode(node.nKind);
}

int CompileConstant(Compiler& compiler, ParseNode& node) {
  if (!node.pChild) return SlotOfLeaf(compiler, node);
  Variable result;
  return compiler.ctx.store.AddLiteral(FoldConstant(compiler, node, result).Read());
}

int32_t ConstantToLong(Compiler& compiler, ParseNode& node) {
  Variable result;
  return FoldConstant(compiler, node, result).ToLong(compiler.ctx);
}

HRESULT ActConstDef(Compiler& compiler, ParseNode& name) {
  Context& ctx = compiler.ctx;
  SymbolRecord& symbol = *name.pSymbol;
  if (symbol.nSlot || compiler.declaredNames.contains(&symbol)) {
    return compiler.RaiseErrorAtNode(TYPE_E_AMBIGUOUSNAME, name, symbol.pszName);
  }
  if (name.nValue && AsClauseOf(name)) return ctx.RaiseError(E_SCRIPT_SYNTAX, L"=");
  const DeclaredType declared = TypeOfDeclaration(compiler, name);
  Variable constant;
  if (IsValueType(declared.type) && declared.type != VT_DISPATCH) constant.SetType(declared.type);

  Variable result;
  ParseNode& value = name.pNext->nKind == NodeKind::SetType ? *name.pNext->pNext : *name.pNext;
  constant.Assign(ctx, FoldConstant(compiler, value, result).Read());
  symbol.nSlot = ctx.store.AddLiteral(constant.Read(), symbol.nSelf);
  symbol.vType = VT_EMPTY;
  return ctx.Status();
}

// The constant gets a symbol of its own, spelled with the minus.
HRESULT ActNegativeConstant(Compiler& compiler, ParseNode& constant) {
  Context& ctx = compiler.ctx;
  const SymbolRecord& positive = *constant.pSymbol;
  const std::optional<Value> value = Negated(ctx.store[SlotOfLeaf(compiler, constant)].Read());
  if (!value) return E_SCRIPT_SYNTAX;

  SymbolRecord* negative = ctx.InternSymbol(L"-" + std::wstring(positive.pszName), positive.kind);
  if (!negative) return ctx.Status();
  // A name may mean another constant in each procedure, and so may its negation.
  if (!IsLiteral(positive.kind) || !negative->nSlot) negative->nSlot = ctx.store.AddLiteral(*value);
  constant.pSymbol = negative;
  return ctx.Status();
}

}  // namespace talmic
