// Whatever is followed by arguments: calls of procedures, array elements and an object's items.

#include <algorithm>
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

  const int start = m_emit.GetPosition();
  const int count = PushUnnamedArguments(arguments);
  if (m_store[slot].GetType() == (VT_ARRAY | VT_USERDEFINED)) {
    return BindRecordElement(slot, start, count);
  }
  const int element = AddReceiver(m_store[slot].GetBaseType(), m_store[slot].GetRecordType());
  m_emit.Emit(OP_LOAD_ELEMENT, slot, count, element);
  return element;
}

// As in p(i).x = p(i).x + p(i).v, which binds p(i) but once. Only subscripts that are variables
// or constants of plain values count, so that naming the element again runs nothing: then
// nothing but their pushes follows `start`.
int CodeGenerator::BindRecordElement(int array, int start, int count) {
  const std::span<const Instruction> code = m_ctx.program.Code();
  std::vector<uint16_t> subscripts;
  if (!m_ctx.Failed() && std::ssize(code) == start + count) {
    for (const Instruction& push : code.subspan(start)) {
      const bool plain =
          push.op == OP_PUSH && IsPlainValue(push.a) && m_store[push.a].role != Role::Temporary;
      if (!plain) return BindElementAnew(array, count, {});
      subscripts.push_back(push.a);
    }
  }
  for (const BoundElement& bound : m_boundElements) {
    const bool same = bound.nArray == array && bound.subscripts == subscripts &&
                      bound.nPiece == m_ctx.nCurrentPiece && bound.nLine == m_ctx.nLine;
    if (!same || subscripts.empty() || !ChangesNothing(bound.nEnd, start)) continue;
    m_ctx.program.Truncate(start);
    return bound.nRecord;
  }
  return BindElementAnew(array, count, std::move(subscripts));
}

int CodeGenerator::BindElementAnew(int array, int count, std::vector<uint16_t> subscripts) {
  const int record = AddReceiver(VT_USERDEFINED, m_store[array].GetRecordType());
  m_emit.Emit(OP_LOAD_ELEMENT, array, count, record);
  if (!subscripts.empty()) {
    m_boundElements.push_back({array, std::move(subscripts), record, m_emit.GetPosition(),
                               m_ctx.nCurrentPiece, m_ctx.nLine});
  }
  return record;
}

// True when the code from `from` to `to` changes no variable and runs no code of an object's: it
// only pushes plain values, loads elements of arrays with them, and works on them in temporaries.
bool CodeGenerator::ChangesNothing(int from, int to) const {
  // Temporaries that the code gave what it made of plain values, which is a number or a text too.
  std::vector<uint16_t> made;
  const auto plain = [&](uint16_t slot) {
    return IsPlainValue(slot) || std::ranges::count(made, slot);
  };
  for (const Instruction& in : m_ctx.program.Code().subspan(from, to - from)) {
    const bool intoTemporary = in.c < m_store.Count() && m_store[in.c].role == Role::Temporary &&
                               !m_store[in.c].FieldOwner();
    switch (in.op) {
      case OP_PUSH:
        if (!plain(in.a)) return false;
        break;
      case OP_LOAD_ELEMENT:
        if (!(m_store[in.a].GetType() & VT_ARRAY)) return false;
        break;
      case OP_MOVE:
        if (in.b != 0 || !intoTemporary || !plain(in.a)) return false;
        made.push_back(in.c);
        break;
      default: {
        const bool unary = OperandKindsOf(in.op).b != OperandKind::Source;
        const bool isOperator = in.op >= OP_ADD && OperandKindsOf(in.op).c == OperandKind::Dest;
        if (!isOperator || !intoTemporary || !plain(in.a) || (!unary && !plain(in.b))) return false;
        made.push_back(in.c);
      }
    }
  }
  return true;
}

// Declared a number, a text, a date or a Boolean, so that it holds no object for an operator to
// ask for its value.
bool CodeGenerator::IsPlainValue(int slot) const {
  if (slot >= m_store.Count()) return false;
  switch (m_store[slot].GetType()) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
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
