// Let and Set, for every kind of target. The value is evaluated before the target.

#include "core/compiler/code_generator.h"
#include "core/context.h"

namespace talmic {

void CodeGenerator::CompileAssignment(ParseNode& node, Use use) {
  ParseNode& target = *node.pChild;
  ParseNode& value = *target.pNext;
  if (value.nKind == NodeKind::FuncRef) {
    const ProcedureDesc* desc = m_store[value.pSymbol->nSlot].GetProcedure();
    if (desc && desc->kind != ProcedureKind::Undefined && !desc->HasResult()) {
      Fail(E_SCRIPT_CANNOT_COMPLETE, value, L"Expected function or variable");
    }
  }
  AssignTo(target, CompileNode(value), use);
}

void CodeGenerator::AssignTo(ParseNode& target, int value, Use use) {
  if (m_ctx.Failed()) return;
  switch (target.nKind) {
    case NodeKind::Ident:
    case NodeKind::FuncRef:
    case NodeKind::ObjectRef:
      return AssignToName(target, value, use);
    case NodeKind::GetProperty:
    case NodeKind::WithObj:
      return AssignToMember(target, nullptr, value, use);
    case NodeKind::ArrayRef:
    case NodeKind::CallFunc:
    case NodeKind::ItemRef:
      return AssignToItem(*target.pChild, target.pChild->pNext, value, use);
    default:
      return AssignToSlot(CompileNode(target), target, value, use);
  }
}

void CodeGenerator::AssignToName(ParseNode& name, int value, Use use) {
  SymbolRecord& symbol = *name.pSymbol;
  if (use == Use::PutRef) {
    if (!symbol.nSlot) DeclareImplicitly(name, VT_DISPATCH);
    AssignToSlot(symbol.nSlot, name, value, use);
    if (symbol.kind == Token::Ident) symbol.kind = Token::DeclaredObjName;
    return;
  }
  if (IsDefaultMember(symbol)) {
    EmitMemberCall(m_ctx.nDefaultSlot, name, nullptr, use, value);
    return;
  }
  const int slot = SlotOfName(name);
  if (name.nKind == NodeKind::ObjectRef && !RecordTypeOf(slot)) {
    EmitItemCall(slot, nullptr, use, value);
  } else {
    AssignToSlot(slot, name, value, use);
  }
}

void CodeGenerator::AssignToMember(ParseNode& access, ParseNode* arguments, int value, Use use) {
  const int owner = CompileOwner(access);
  if (!RecordTypeOf(owner)) {
    EmitMemberCall(owner, access, arguments, use, value);
  } else if (arguments) {
    AssignToElement(FieldOf(owner, access), access, arguments, value, use);
  } else {
    AssignToSlot(FieldOf(owner, access), access, value, use);
  }
}

void CodeGenerator::AssignToItem(ParseNode& indexed, ParseNode* arguments, int value, Use use) {
  if (IsMemberAccess(indexed)) return AssignToMember(indexed, arguments, value, use);
  if (indexed.nKind != NodeKind::Ident) {
    return AssignToElement(CompileNode(indexed), indexed, arguments, value, use);
  }
  const SymbolRecord& symbol = *indexed.pSymbol;
  if (symbol.nSlot) return AssignToElement(symbol.nSlot, indexed, arguments, value, use);
  if (IsDefaultMember(symbol)) {
    EmitMemberCall(m_ctx.nDefaultSlot, indexed, arguments, use, value);
  } else {
    Fail(DISP_E_UNKNOWNNAME, indexed, symbol.pszName);
  }
}

void CodeGenerator::AssignToElement(int slot, ParseNode& indexed, ParseNode* arguments, int value,
                                    Use use) {
  if (m_store[slot].GetProcedure()) {
    Fail(E_SCRIPT_ASSIGNMENT_NOT_ALLOWED, indexed);
  } else if (IndexesObject(slot, indexed, use)) {
    EmitItemCall(slot, arguments, use, value);
  } else if (CheckIndexable(slot, indexed) &&
             CheckRecordType(m_store[slot].GetRecordType(), indexed, value)) {
    m_emit.Emit(OP_STORE_ELEMENT, value, PushUnnamedArguments(arguments), slot);
  }
}

void CodeGenerator::AssignToSlot(int slot, const ParseNode& target, int value, Use use) {
  if (CheckRecordType(RecordTypeOf(slot), target, value)) {
    m_emit.EmitMove(Assignable(slot, target), value, use == Use::PutRef);
  }
}

// The slot that takes what is assigned to `slot`: a Function's name stands for its result.
int CodeGenerator::Assignable(int slot, const ParseNode& target) {
  if (slot == VariableStore::kResultSlot || IsCurrentProcedure(slot)) {
    return VariableStore::kResultSlot;
  }
  const Variable& cell = m_store[slot];
  if (cell.GetProcedure() || cell.HoldsOwnValue()) {
    return Fail(E_SCRIPT_ASSIGNMENT_NOT_ALLOWED, target);
  }
  return slot;
}

// A record takes only a record of its own type; `wanted` is null for any other target.
bool CodeGenerator::CheckRecordType(const TypeDesc* wanted, const ParseNode& target, int value) {
  if (wanted && wanted != RecordTypeOf(value)) {
    Fail(TYPE_E_TYPEMISMATCH, target, target.pSymbol->pszName);
  }
  return !m_ctx.Failed();
}

}  // namespace talmic
