// The grammar actions that decide how a name scans from its declaration on, and those of Option,
// Type and Declare.

#include "core/compiler/actions.h"
#include "core/compiler/compiler.h"
#include "core/compiler/constants.h"
#include "core/compiler/host_types.h"
#include "core/compiler/storage.h"
#include "core/context.h"

namespace talmic {
namespace {

HRESULT BeginVariable(Compiler& compiler, const ParseNode& name, Token kind) {
  if (!MakeLocal(compiler, name, kind)) return compiler.ctx.Status();
  if (name.nValue) name.pSymbol->vType = name.nValue;
  compiler.declaredNames.insert(name.pSymbol);
  return S_OK;
}

// A member needs an As clause, and cannot be an array.
HRESULT AddMember(Compiler& compiler, TypeDesc& type, const ParseNode& name) {
  const ParseNode* as = name.pNext;
  if (!as || as->nKind != NodeKind::SetType) {
    return compiler.RaiseErrorAtNode(DISP_E_UNKNOWNNAME, name, name.pSymbol->pszName);
  }
  const DeclaredType declared = TypeOfDeclaration(compiler, name);
  if (compiler.ctx.Failed()) return compiler.ctx.Status();

  const TypeMember member{.nSymbol = name.pSymbol->nSelf,
                          .type = declared.type,
                          .nLength = declared.nLength,
                          .pNested = declared.pRecord};
  const HRESULT hr = type.AddMember(member);
  if (hr != DISP_E_OVERFLOW) {
    return FAILED(hr) ? compiler.RaiseErrorAtNode(hr, name, as->pSymbol->pszName) : S_OK;
  }
  switch (type.LimitPassedBy(member)) {
    case RecordLimit::Cells:
      return compiler.RaiseLimitAtNode(Limit::TypeCells, name);
    case RecordLimit::Depth:
      return compiler.RaiseLimitAtNode(Limit::TypeDepth, name);
    default:
      return compiler.RaiseLimitAtNode(Limit::TypeSize, name);
  }
}

HRESULT AddDeclaredParameter(Compiler& compiler, ProcedureDesc& desc, const ParseNode& arg) {
  const ParseNode& name = *FindChild(arg, NodeKind::ParamName);
  Parameter parameter{.type = TypeOfDeclaration(compiler, name).type,
                      .bByVal = FindChild(arg, NodeKind::ByVal) != nullptr,
                      .name = name.pSymbol->pszName};
  if (FindChild(arg, NodeKind::AsArray)) {
    if (parameter.bByVal) return compiler.RaiseErrorAtNode(E_SCRIPT_ARRAY_BYVAL, arg);
    parameter.type |= VT_ARRAY;
  }
  if (parameter.bByVal && parameter.type == VT_USERDEFINED) {
    return compiler.RaiseErrorAtNode(E_SCRIPT_RECORD_BYVAL, arg);
  }
  if (desc.nFirstOptional < 0 && FindChild(arg, NodeKind::OptionalKw)) {
    desc.nFirstOptional = desc.params.size();
  }
  desc.params.push_back(std::move(parameter));
  return compiler.ctx.Status();
}

}  // namespace

HRESULT Compiler::RaiseErrorAtNode(HRESULT hr, const ParseNode& node, const wchar_t* detail) {
  ctx.LocateAt(node.nPiece, node.nLine);
  return ctx.RaiseError(hr, detail);
}

HRESULT Compiler::RaiseLimitAtNode(Limit limit, const ParseNode& node) {
  ctx.LocateAt(node.nPiece, node.nLine);
  return ctx.RaiseLimit(limit);
}

void Compiler::EnterProcedure(SymbolRecord& name, ProcedureDesc& desc) {
  name.kind = Token::DeclaredFuncName;
  pCurrentProc = &desc;
  ctx.symbols.EnterProcedure();
}

void Compiler::LeaveProcedure() {
  ctx.symbols.LeaveProcedure();
  pCurrentProc = nullptr;
}

HRESULT ActEndOfItem(Compiler& compiler) {
  compiler.declaredNames.clear();
  compiler.assignedNames.clear();
  compiler.bAtFirstItem = false;
  return S_OK;
}

HRESULT ActBase(Compiler& compiler, ParseNode& node) {
  compiler.ctx.nOptionBase = ConstantToLong(compiler, node);
  return compiler.ctx.Status();
}

HRESULT ActExplicit(Compiler& compiler, ParseNode&) {
  compiler.ctx.bOptionExplicit = true;
  return S_OK;
}

HRESULT ActDefIdent(Compiler& compiler, ParseNode& node) {
  return BeginVariable(compiler, node, Token::Ident);
}

HRESULT ActDefArrayName(Compiler& compiler, ParseNode& node) {
  return BeginVariable(compiler, node, Token::DeclaredArrayName);
}

HRESULT ActDefName(Compiler& compiler, ParseNode& node, Token kind) {
  MakeLocal(compiler, node, kind);
  return compiler.ctx.Status();
}

HRESULT ActDefTypeName(Compiler&, ParseNode& node) {
  node.pSymbol->kind = Token::DeclaredTypeName;
  return S_OK;
}

// A Type keeps its name when a variable takes that too, as in `point As Point`.
HRESULT ActSetType(Compiler& compiler, ParseNode& node) {
  if (node.nValue == VT_DISPATCH && compiler.ctx.store.FindTypeDesc(node.pSymbol->nSelf)) {
    node.nValue = VT_USERDEFINED;
  }
  return S_OK;
}

HRESULT ActSetDeclaredKind(Compiler& compiler, ParseNode& name) {
  const ParseNode* as = AsClauseOf(name);
  if (!as) return S_OK;
  SymbolRecord& symbol = *name.pSymbol;
  if (name.nKind == NodeKind::DefArrayName) {
    if (!name.nValue || name.nValue == as->nValue) return S_OK;
    return compiler.RaiseErrorAtNode(TYPE_E_TYPEMISMATCH, name, symbol.pszName);
  }
  if (as->nValue == VT_DISPATCH) symbol.kind = Token::DeclaredObjName;
  if (as->nValue == VT_USERDEFINED) symbol.kind = Token::DeclaredTypeName;
  if (as->nValue == kDialogType) symbol.kind = Token::DeclaredDlgTypeName;
  return S_OK;
}

HRESULT ActTarget(Compiler& compiler, ParseNode& node) {
  if (node.nKind == NodeKind::Ident) compiler.assignedNames.insert(node.pSymbol);
  return S_OK;
}

// An unknown name before parentheses is taken for a procedure that is still to be defined.
HRESULT ActItemRef(Compiler& compiler, ParseNode& node) {
  SymbolRecord& name = *node.pChild->pSymbol;
  const bool isKnown = name.nSlot || compiler.declaredNames.contains(&name) ||
                       compiler.assignedNames.contains(&name);
  if (node.pChild->nKind == NodeKind::Ident && !isKnown &&
      !IsDefaultDispatchMember(compiler.ctx, name)) {
    name.kind = Token::DeclaredFuncName;
  }
  return compiler.ctx.Status();
}

// The type is entered only when it is complete, so it cannot contain itself.
HRESULT ActType(Compiler& compiler, ParseNode& node) {
  TypeDesc type;
  type.nSymbol = node.pChild->pSymbol->nSelf;
  for (const ParseNode& member : Children(node)) {
    if (member.nKind != NodeKind::MemberRef) continue;
    if (const HRESULT hr = AddMember(compiler, type, member); FAILED(hr)) return hr;
  }
  compiler.ctx.store.NewTypeDesc(type.nSymbol) = type;
  return S_OK;
}

// A Declare may be repeated, and may take a built-in's name for the rest of the script.
HRESULT ActDeclareName(Compiler& compiler, SymbolRecord& name) {
  Context& ctx = compiler.ctx;
  const ProcedureDesc* known = ctx.store[name.nSlot].GetProcedure();
  if (name.nSlot && !known) return ctx.RaiseError(TYPE_E_AMBIGUOUSNAME, name.pszName);
  if (known && known->kind == ProcedureKind::Script) {
    return ctx.RaiseError(E_SCRIPT_FUNCTION_REDEFINED);
  }
  if (!known || known->kind == ProcedureKind::Builtin) {
    name.nSlot = ctx.store.AddProcedure(name.pszName, name.nSelf);
    if (ctx.Failed()) return ctx.Status();
  }

  ProcedureDesc& desc = *ctx.store[name.nSlot].GetProcedure();
  desc = {};
  desc.kind = ProcedureKind::Host;
  desc.name = name.pszName;
  desc.resultType = compiler.scanner.Current().Suffix();
  compiler.EnterProcedure(name, desc);
  return S_OK;
}

HRESULT ActLibIdent(Compiler&, SymbolRecord& name) {
  return IsSameName(name.pszName, L"App") ? S_OK : E_SCRIPT_SYNTAX;
}

HRESULT ActDeclare(Compiler& compiler, ParseNode& node) {
  ProcedureDesc& desc = *compiler.pCurrentProc;
  if (const ParseNode* library = FindChild(node, NodeKind::LibName)) {
    desc.kind = ProcedureKind::Library;
    desc.library = library->pSymbol->Unquoted();
  }
  if (const ParseNode* alias = FindChild(node, NodeKind::AliasName)) {
    desc.alias = alias->pSymbol->Unquoted();
  }
  if (const ParseNode* as = FindChild(node, NodeKind::SetType)) desc.resultType = as->nValue;
  if (const ParseNode* parameters = FindChild(node, NodeKind::DeclVarList)) {
    for (const ParseNode& arg : Children(*parameters)) {
      if (FAILED(AddDeclaredParameter(compiler, desc, arg))) break;
    }
  }
  compiler.LeaveProcedure();
  return compiler.ctx.Status();
}

}  // namespace talmic
