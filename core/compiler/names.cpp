// What a name means when the script has not declared it.

#include "core/compiler/code_generator.h"
#include "core/compiler/compiler.h"
#include "core/compiler/host_types.h"
#include "core/compiler/storage.h"
#include "core/context.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// Keeps a name that gets its meaning inside a procedure for the rest of the script.
void Publish(SymbolRecord& symbol) {
  if (!symbol.HidesModuleLevel()) symbol.MakeModuleLevel();
}

// A name that was followed by parentheses scans as a procedure's until it turns out otherwise.
void UnmarkAsProcedure(SymbolRecord& symbol) {
  if (symbol.kind == Token::DeclaredFuncName) symbol.kind = Token::Ident;
}

}  // namespace

int CodeGenerator::CompileName(ParseNode& name) {
  SymbolRecord& symbol = *name.pSymbol;
  if (!symbol.nSlot) {
    if (const auto constant = FindHostConstant(m_ctx, symbol.pszName)) {
      return m_store.AddLiteral(*constant);
    }
    if (!AskHostForVariable(symbol)) {
      if (IsDefaultMember(symbol)) {
        return EmitMemberCall(m_ctx.nDefaultSlot, name, nullptr, Use::Get);
      }
      if (name.nKind == NodeKind::FuncRef) return CompileNamedCall(name, nullptr, Use::Get);
      return DeclareImplicitly(name, symbol.vType);
    }
  }
  if (IsCurrentProcedure(symbol.nSlot)) return VariableStore::kResultSlot;
  if (!m_store[symbol.nSlot].GetProcedure()) return symbol.nSlot;
  return EmitProcedureCall(symbol.nSlot, name, nullptr, Use::Get);
}

int CodeGenerator::CompileDialogOperand(ParseNode& name) {
  SymbolRecord& symbol = *name.pSymbol;
  if (symbol.nSlot) return symbol.nSlot;
  if (!m_ctx.symbols.InProcedure()) {
    if (symbol.kind != Token::DeclaredArrayName) return DeclareImplicitly(name, symbol.vType);
    return symbol.nSlot = m_store.AddSlot(VT_ARRAY | VT_VARIANT, symbol.nSelf);
  }

  // The locals get their slots only when the procedure is complete.
  if (m_ctx.bOptionExplicit && !m_compiler.declaredNames.contains(&symbol)) {
    return Fail(DISP_E_UNKNOWNNAME, name, symbol.pszName);
  }
  m_dialogOperands.push_back({name, m_store.AddSlot(VT_VARIANT, Variable::kUnnamed)});
  return m_dialogOperands.back().nCopy;
}

// The name's own slot, even if that is a procedure's; an unknown name becomes a variable.
int CodeGenerator::SlotOfName(ParseNode& name) {
  SymbolRecord& symbol = *name.pSymbol;
  if (symbol.nSlot || AskHostForVariable(symbol)) return symbol.nSlot;
  return DeclareImplicitly(name, symbol.vType);
}

int CodeGenerator::DeclareImplicitly(ParseNode& name, VARTYPE type) {
  SymbolRecord& symbol = *name.pSymbol;
  const bool mayBeSet = type == VT_DISPATCH && m_ctx.pDefaultDispatch;
  if ((m_ctx.bOptionExplicit && !mayBeSet) || symbol.kind == Token::DeclaredTypeName ||
      symbol.kind == Token::DeclaredArrayName) {
    return Fail(DISP_E_UNKNOWNNAME, name, symbol.pszName);
  }
  UnmarkAsProcedure(symbol);
  if (!MakeLocal(m_compiler, name, symbol.kind)) return m_ctx.nEmptySlot;
  return symbol.nSlot =
             m_store.AddSlot(type == VT_EMPTY ? VARTYPE{VT_VARIANT} : type, symbol.nSelf);
}

// True when the host knows the name, which is a global variable from then on.
bool CodeGenerator::AskHostForVariable(SymbolRecord& symbol) {
  if (m_ctx.Failed()) return false;
  OwnedVariant value;
  HRESULT answer = DISP_E_UNKNOWNNAME;
  if (m_ctx.pfnUndefVarW) {
    answer = m_ctx.pfnUndefVarW(&m_ctx, symbol.pszName, &value);
  } else if (m_ctx.pfnUndefVarA) {
    answer = m_ctx.pfnUndefVarA(&m_ctx, WideToAnsi(symbol.pszName).c_str());
  }
  if (symbol.nSlot) return true;  // the callback has given an object this name
  if (answer != S_OK) return false;

  const int slot = m_store.AddSlot(VT_VARIANT, symbol.nSelf);
  if (m_ctx.Failed()) return false;
  m_store[slot].role = Role::Shared;
  m_store[slot].FromVariant(m_ctx, value);
  symbol.nSlot = slot;
  UnmarkAsProcedure(symbol);
  Publish(symbol);
  return true;
}

bool CodeGenerator::IsDefaultMember(const SymbolRecord& symbol) {
  return !symbol.nSlot && symbol.vType == VT_EMPTY && IsDefaultDispatchMember(m_ctx, symbol);
}

// The script may still define it. Else the host's type library or its callback must have it.
void CodeGenerator::DeclareCalledProcedure(SymbolRecord& symbol) {
  symbol.nSlot = m_store.AddProcedure(symbol.pszName, symbol.nSelf);
  symbol.kind = Token::DeclaredFuncName;
  Publish(symbol);
  if (ProcedureDesc* desc = m_store[symbol.nSlot].GetProcedure()) ImportHostFunction(m_ctx, *desc);
}

bool CodeGenerator::IsCurrentProcedure(int slot) const {
  return m_compiler.pCurrentProc && m_store[slot].GetProcedure() == m_compiler.pCurrentProc;
}

}  // namespace talmic
