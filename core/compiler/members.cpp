// Whatever follows a dot: members of objects, and fields of records and dialogs.

#include <algorithm>

#include "core/compiler/code_generator.h"
#include "core/compiler/dialog_definition.h"
#include "core/compiler/host_types.h"
#include "core/context.h"

namespace talmic {
namespace {

constexpr wchar_t kInvalidQualifier[] = L"Invalid qualifier";

}  // namespace

// What stands before the dot of a GetProperty or WithObj.
int CodeGenerator::CompileOwner(ParseNode& access) {
  if (access.nKind == NodeKind::GetProperty) return CompileObject(*access.pChild);
  if (!m_withSlot) return Fail(E_SCRIPT_CANNOT_COMPLETE, access, kInvalidQualifier);
  return *m_withSlot;
}

// An unknown name cannot be a new variable here, which would hold no object. It is left to the
// default object, which the host may still set after the compile.
int CodeGenerator::CompileObject(ParseNode& node) {
  SymbolRecord& symbol = *node.pSymbol;
  if (node.nKind != NodeKind::Ident || symbol.nSlot) return CompileNode(node);
  if (!IsDefaultMember(symbol) && AskHostForVariable(symbol)) return symbol.nSlot;
  if (m_ctx.bOptionExplicit && !m_ctx.pDefaultDispatch) {
    return Fail(DISP_E_UNKNOWNNAME, node, symbol.pszName);
  }
  return EmitMemberCall(m_ctx.nDefaultSlot, node, nullptr, Use::Get);
}

int CodeGenerator::CompileMemberAccess(ParseNode& access, ParseNode* arguments, Use use) {
  const int owner = CompileOwner(access);
  if (!RecordTypeOf(owner)) return EmitMemberCall(owner, access, arguments, use);
  const int field = FieldOf(owner, access);
  return arguments || use == Use::Call ? EmitIndexing(field, access, arguments, use) : field;
}

int CodeGenerator::FieldOf(int record, const ParseNode& name) {
  const TypeMember* member = RecordTypeOf(record)->FindMember(name.pSymbol->nSelf);
  if (!member) return Fail(DISP_E_MEMBERNOTFOUND, name, name.pSymbol->pszName);
  return m_store.FieldSlot(record, *member);
}

int CodeGenerator::CompileDialogField(ParseNode& node) {
  const DialogInfo* dialog = m_store[node.pChild->pSymbol->nSlot].GetDialog();
  if (!dialog) return Fail(E_SCRIPT_CANNOT_COMPLETE, node, kInvalidQualifier);

  const SymbolRecord& name = *node.pSymbol;
  const std::optional<int> slot = FindDialogField(*dialog, name);
  if (!slot) return Fail(DISP_E_MEMBERNOTFOUND, node, name.pszName);
  return *slot ? *slot : Fail(E_SCRIPT_CANNOT_COMPLETE, node, kInvalidQualifier);
}

int CodeGenerator::CompileNew(ParseNode& node) {
  const wchar_t* library = node.pChild->pSymbol->pszName;
  const wchar_t* className = node.pChild->pNext->pSymbol->pszName;
  if (!IsHostLibrary(m_ctx, library)) return Fail(DISP_E_UNKNOWNNAME, node, library);
  const CComPtr2<ITypeInfo> type = FindHostType(m_ctx, className);
  if (!type) return Fail(DISP_E_UNKNOWNNAME, node, className);
  if (!CanCreateInstance(*type)) {
    return Fail(E_SCRIPT_CANNOT_COMPLETE, node, L"Invalid use of New keyword");
  }

  m_emit.EmitPushArg(m_store.AddLiteral(Value::Chars(className)));
  m_emit.EmitPushArg(m_store.AddLiteral(Value::Chars(library)));
  const int procedure = Builtin(L"_NewObject");
  m_emit.EmitCall(procedure, 2);
  return TakeResult(procedure);
}

// Where the object's type information is known, the member must be in it.
int CodeGenerator::EmitMemberCall(int object, const ParseNode& name, ParseNode* arguments, Use use,
                                  int value) {
  const SymbolRecord& symbol = *name.pSymbol;
  CComPtr2<ITypeComp> resultBinder;
  if (ITypeComp* binder = BinderOf(object)) {
    const HRESULT hr = BindMemberType(*binder, symbol.pszName, resultBinder);
    if (FAILED(hr)) return Fail(hr, name, symbol.pszName);
  }
  const int result = EmitLateBoundCall(object, {.name = symbol.pszName, .nSymbol = symbol.nSelf},
                                       arguments, use, value);
  // Arguments may be meant for the default member of the result, whose type is then another.
  if (use == Use::Get && !arguments && resultBinder) m_binders[result] = std::move(resultBinder);
  return result;
}

// The object's default member.
int CodeGenerator::EmitItemCall(int object, ParseNode* arguments, Use use, int value) {
  const bool isPlainPut = use == Use::Put && !arguments;
  const Member item{.name = isPlainPut ? L"_PutDefaultProperty" : L"item", .dispid = DISPID_VALUE};
  return EmitLateBoundCall(object, item, arguments, use, value);
}

// Each use of a member is a procedure of its own. The value of a put is its last argument.
int CodeGenerator::EmitLateBoundCall(int object, const Member& member, ParseNode* arguments,
                                     Use use, int value) {
  const bool isPut = use == Use::Put || use == Use::PutRef;
  if (isPut) m_emit.EmitPushArg(value);
  const int count = isPut ? PushUnnamedArguments(arguments) + 1 : PushArguments(arguments);

  const int procedure = m_store.AddProcedure(member.name, member.nSymbol);
  if (m_ctx.Failed()) return m_ctx.nEmptySlot;
  ProcedureDesc& desc = *m_store[procedure].GetProcedure();
  desc.kind = ProcedureKind::Member;
  desc.nObjectSlot = object;
  desc.dispid = member.dispid;
  desc.wInvokeFlags = kMemberInvokeFlags[static_cast<int>(use)];
  m_emit.EmitCall(procedure, count);
  if (use != Use::Get) return m_ctx.nEmptySlot;

  desc.resultType = VT_I2;
  const int result = AddReceiver(VT_VARIANT);
  m_emit.EmitCallResult(result);
  return result;
}

ITypeComp* CodeGenerator::BinderOf(int object) const {
  if (object == m_ctx.nDefaultSlot) return m_ctx.pDefaultTypeComp.Get();
  const auto found = m_binders.find(object);
  return found == m_binders.end() ? nullptr : found->second.Get();
}

}  // namespace talmic
