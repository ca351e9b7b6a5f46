// Whatever is followed by arguments: calls of procedures, array elements and an object's items.

#include <ranges>

#include "core/compiler/code_generator.h"
#include "core/compiler/storage.h"
#include "core/context.h"
#include "platform/text.h"

namespace talmic {
namespace {

bool IsPlainName(const ParseNode& node) {
  return node.nKind == NodeKind::Ident || node.nKind == NodeKind::StringFunc;
}

// Whether the arguments that have a name stand where they would without it.
bool AreInPlace(std::span<ParseNode* const> arguments, std::span<const Parameter> parameters) {
  const auto fits = [](const ParseNode* argument, const Parameter& parameter) {
    return argument->nKind != NodeKind::NamedParam ||
           EqualsNoCase(argument->pChild->pSymbol->pszName, parameter.name);
  };
  return std::ranges::equal(arguments, parameters | std::views::take(arguments.size()), fits);
}

}  // namespace

// `Call x` and `Call x(arguments)`.
void CodeGenerator::CompileCallStatement(ParseNode& node) {
  ParseNode& called = *node.pChild;
  if (called.nKind == NodeKind::ItemRef) {
    CompileCall(*called.pChild, called.pChild->pNext, Use::Call);
  } else {
    CompileCall(called, nullptr, Use::Call);
  }
}

// `x arguments`. Without Call, parentheses can only be those of a single argument.
void CodeGenerator::CompileMethodStatement(ParseNode& node) {
  ParseNode& called = *node.pChild;
  if (called.nKind != NodeKind::ItemRef) {
    CompileCall(called, called.pNext, Use::Call);
    return;
  }
  ParseNode& callee = *called.pChild;
  const int count = Siblings(callee.pNext).Count();
  if (called.pNext || (IsPlainName(callee) && count != 1)) {
    Fail(E_SCRIPT_CANNOT_COMPLETE, node, L"Expected: =");
  } else if (count > 1) {
    Fail(E_INVALIDARG, node);
  } else {
    CompileCall(callee, callee.pNext, Use::Call);
  }
}

int CodeGenerator::CompileCall(ParseNode& callee, ParseNode* arguments, Use use) {
  if (IsMemberAccess(callee)) return CompileMemberAccess(callee, arguments, use);
  if (IsPlainName(callee)) return CompileNamedCall(callee, arguments, use);
  return EmitIndexing(CompileNode(callee), callee, arguments, use);
}

int CodeGenerator::CompileNamedCall(ParseNode& name, ParseNode* arguments, Use use) {
  SymbolRecord& symbol = *name.pSymbol;
  if (IsDefaultMember(symbol)) return EmitMemberCall(m_ctx.nDefaultSlot, name, arguments, use);
  if (!symbol.nSlot) DeclareCalledProcedure(symbol);
  if (m_store[symbol.nSlot].GetProcedure()) {
    return EmitProcedureCall(symbol.nSlot, name, arguments, use);
  }
  return EmitIndexing(symbol.nSlot, name, arguments, use);
}

int CodeGenerator::EmitProcedureCall(int procedure, ParseNode& name, ParseNode* arguments,
                                     Use use) {
  const ProcedureDesc& desc = *m_store[procedure].GetProcedure();
  const int count = PushArguments(arguments, desc.params);
  if (count < desc.nFirstOptional) return Fail(DISP_E_PARAMNOTOPTIONAL, name);
  const bool isDeclared = desc.kind == ProcedureKind::Library || desc.kind == ProcedureKind::Host;
  if (isDeclared && count > std::ssize(desc.params)) return Fail(DISP_E_BADPARAMCOUNT, name);

  m_emit.EmitCall(procedure, count);
  return use == Use::Get ? TakeResult(procedure) : m_ctx.nEmptySlot;
}

int CodeGenerator::EmitIndexing(int slot, ParseNode& indexed, ParseNode* arguments, Use use) {
  if (use == Use::Call && !arguments) return Fail(DISP_E_PARAMNOTOPTIONAL, indexed);
  if (IndexesObject(slot, indexed, use)) return EmitItemCall(slot, arguments, use);
  if (!CheckIndexable(slot, indexed)) return m_ctx.nEmptySlot;

  const int count = PushUnnamedArguments(arguments);
  const int element = AddReceiver(m_store[slot].GetBaseType(), m_store[slot].GetRecordType());
  m_emit.Emit(OP_LOAD_ELEMENT, slot, count, element);
  return element;
}

// The element instructions cope with a Variant that turns out to hold an object, but they know no
// Set, and would store into a temporary's copy of an array without complaint.
bool CodeGenerator::IndexesObject(int slot, const ParseNode& indexed, Use use) const {
  const Variable& cell = m_store[slot];
  if (cell.GetType() != VT_VARIANT) return cell.GetType() == VT_DISPATCH;
  if (cell.HoldsOwnValue()) return use != Use::Get;
  return use == Use::PutRef && indexed.pSymbol->kind == Token::DeclaredObjName;
}

bool CodeGenerator::CheckIndexable(int slot, const ParseNode& indexed) {
  const VARTYPE type = m_store[slot].GetType();
  if (type != VT_VARIANT && !(type & VT_ARRAY)) Fail(E_SCRIPT_EXPECTED_ARRAY, indexed);
  return !m_ctx.Failed();
}

// Evaluates and pushes from the last to the first, and gives the count. Names that change nothing
// are dropped: the call is faster without them, and a compiled image could not hold them.
int CodeGenerator::PushArguments(ParseNode* first, std::span<const Parameter> parameters) {
  std::vector<ParseNode*> arguments;
  for (ParseNode& argument : Siblings(first)) arguments.push_back(&argument);
  const bool inPlace = AreInPlace(arguments, parameters);
  for (ParseNode* argument : arguments | std::views::reverse) {
    const ParseNode* name = argument->nKind == NodeKind::NamedParam ? argument->pChild : nullptr;
    const int value = CompileNode(name ? *name->pNext : *argument);
    if (name && !inPlace) {
      m_emit.Emit(OP_PUSH_NAMED, value, kNoOperand, name->pSymbol->nSelf);
    } else {
      m_emit.EmitPushArg(value);
    }
  }
  return arguments.size();
}

int CodeGenerator::PushUnnamedArguments(ParseNode* first) {
  for (const ParseNode& argument : Siblings(first)) {
    if (argument.nKind == NodeKind::NamedParam) Fail(DISP_E_NONAMEDARGS, argument);
  }
  return PushArguments(first);
}

// Some built-ins have no result type and give a value all the same.
int CodeGenerator::TakeResult(int procedure) {
  const VARTYPE type = m_store[procedure].GetProcedure()->GetReturnType();
  const int result = AddReceiver(IsValueType(type) ? type : VARTYPE{VT_VARIANT});
  m_emit.EmitCallResult(result);
  return result;
}

}  // namespace talmic
