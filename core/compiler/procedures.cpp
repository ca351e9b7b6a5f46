// Subs and Functions.

#include "core/compiler/actions.h"
#include "core/compiler/code_generator.h"
#include "core/compiler/compiler.h"
#include "core/compiler/storage.h"
#include "core/context.h"
#include "platform/text.h"

namespace talmic {
namespace {

// Gives a procedure its descriptor and its code. ActFuncName claims the name and enters the
// procedure; ActFunction later has CompileProcedure generate the whole body and then leaves it.
// CompileProcedure works on pCurrentProc, so it must run between the two. On the way it fills in
// the descriptor's store ranges, entry point, parameters and result type.
constexpr size_t kMaxParameters = 49;

void ReportProcedure(Context& ctx, const ProcedureDesc& desc) {
  std::vector<VARTYPE> types;
  for (const Parameter& parameter : desc.params) {
    // The callback sees ByRef in the type itself: VT_I4 is 3 when passed ByVal and VT_I4 |
    // VT_BYREF, 0x4003, otherwise.
    types.push_back(parameter.bByVal ? parameter.type : parameter.type | VT_BYREF);
  }
  if (ctx.pfnParseFuncW) {
    ctx.pfnParseFuncW(&ctx, ctx.nCurrentPiece, ctx.nLine, desc.name.c_str(), desc.resultType,
                      types.data(), types.size());
  } else if (ctx.pfnParseFuncA) {
    // The converted name is a temporary and `types` a local, so both pointers are good only during
    // the call.
    ctx.pfnParseFuncA(&ctx, ctx.nCurrentPiece, ctx.nLine, WideToAnsi(desc.name).c_str(),
                      desc.resultType, types.data(), types.size());
  }
}

Parameter DeclareParameter(Compiler& compiler, ParseNode& name, bool byVal) {
  const DeclaredType declared = TypeOfDeclaration(compiler, name);
  if (byVal && BaseType(declared.type) == VT_USERDEFINED) {
    compiler.RaiseErrorAtNode(E_SCRIPT_CANNOT_COMPLETE, name,
                              L"User-defined type may not be passed ByVal");
  } else if (byVal && (declared.type & VT_ARRAY)) {
    compiler.RaiseErrorAtNode(E_FAIL, name, L"Array argument must be ByRef");
  } else if (name.pSymbol->nSlot) {
    compiler.RaiseErrorAtNode(TYPE_E_AMBIGUOUSNAME, name, name.pSymbol->pszName);
  } else {
    AllocVariableStorage(compiler, name, declared);
  }
  return {declared.type, byVal, name.pSymbol->nSlot, name.pSymbol->pszName};
}

}  // namespace

HRESULT ActFuncName(Compiler& compiler, ParseNode& node, bool isFunction) {
  Context& ctx = compiler.ctx;
  SymbolRecord& name = *node.pSymbol;
  // A name that already has a slot may still lack its body: a descriptor of kind Undefined is
  // filled in below, while any other kind makes the name ambiguous.
  if (!name.nSlot) name.nSlot = ctx.store.AddProcedure(name.pszName, name.nSelf);
  if (ctx.Failed()) return ctx.Status();

  ProcedureDesc* desc = ctx.store[name.nSlot].GetProcedure();
  if (!desc) return E_SCRIPT_SYNTAX;
  if (desc->kind != ProcedureKind::Undefined) {
    return compiler.RaiseErrorAtNode(TYPE_E_AMBIGUOUSNAME, node, name.pszName);
  }
  desc->kind = ProcedureKind::Script;
  // VT_EMPTY is 0, so a Function whose name gives no type gets VT_VARIANT. A SetType node may
  // still replace that in CompileProcedure.
  desc->resultType = !isFunction ? VT_VOID : node.nValue ? node.nValue : VT_VARIANT;
  compiler.EnterProcedure(name, *desc);
  return S_OK;
}

HRESULT ActFunction(Compiler& compiler, ParseNode& node) {
  compiler.generator.CompileProcedure(node);
  compiler.LeaveProcedure();
  return compiler.ctx.Status();
}

void CodeGenerator::CompileProcedure(ParseNode& node) {
  ProcedureDesc& desc = *m_compiler.pCurrentProc;
  desc.nFirstStatic = m_store.Count();
  DeclareStatics(node);
  // What the store gains from here on, temporaries included, counts as local. If it held 10 slots
  // before 2 statics and gains 5 more later, nFirstStatic is 10, nFirstLocal 12 and nLocals 5.
  desc.nFirstLocal = m_store.Count();

  std::optional<int> guard;
  // The guard goes into the piece where the procedure begins. The node itself may lie in a later
  // piece, and pieces must rise through the code.
  m_ctx.LocateAt(node.pChild->nPiece, 0);
  if (NeedsGuard()) guard = m_emit.EmitGuard();
  desc.nEntry = m_emit.GetPosition();

  ParseNode* body = node.pChild->pNext;
  if (body && body->nKind == NodeKind::FuncVarList) {
    CompileParameters(*std::exchange(body, body->pNext), desc);
  }
  if (body && body->nKind == NodeKind::SetType) {
    desc.resultType = std::exchange(body, body->pNext)->nValue;
  }
  CompileStatements(body);
  if (m_ctx.Failed()) return;

  desc.nLocals = m_store.Count() - desc.nFirstLocal;
  m_ctx.LocateAt(node.nPiece, node.nLine);
  m_emit.Emit(OP_RETURN);
  if (guard) m_emit.PatchToHere(*guard);
  if (!m_ctx.Failed()) ReportProcedure(m_ctx, desc);
  // Jumps to labels further down can be filled in only now, and it must happen before the labels
  // are forgotten.
  m_emit.ResolveLabels();
  m_emit.ForgetProcedureLabels();
  m_dialogOperands.clear();
}

// What all activations share must lie before the local range, wherever in the body it is declared.
void CodeGenerator::DeclareStatics(ParseNode& procedure) {
  // The stack yields source order: a node's sibling is pushed before its child, so the child is
  // popped first. Starting at the child keeps the walk inside this procedure.
  std::vector<ParseNode*> pending{procedure.pChild};
  while (!pending.empty() && !m_ctx.Failed()) {
    ParseNode& node = *pending.back();
    pending.pop_back();
    if (node.pNext) pending.push_back(node.pNext);
    if (node.nKind == NodeKind::Static || node.nKind == NodeKind::LDim) {
      DeclareStaticVariables(m_compiler, node);
    } else if (node.pChild) {
      pending.push_back(node.pChild);
    }
  }
}

void CodeGenerator::CompileParameters(ParseNode& list, ProcedureDesc& desc) {
  bool optional = false;
  bool byVal = false;
  for (ParseNode& node : Children(list)) {
    if (m_ctx.Failed()) return;
    // Keywords are nodes of their own before the name, so they are remembered until the name comes
    // and reset after it.
    if (node.nKind == NodeKind::OptionalKw) optional = true;
    if (node.nKind == NodeKind::ByVal) byVal = true;
    if (!IsDeclaredName(node)) continue;

    if (desc.params.size() == kMaxParameters) Fail(E_SCRIPT_TOO_MANY_PARAMETERS, node);
    if (!optional && desc.nFirstOptional >= 0) Fail(E_FAIL, node, L"Expected: Optional");
    if (optional && desc.nFirstOptional < 0) desc.nFirstOptional = desc.params.size();
    desc.params.push_back(DeclareParameter(m_compiler, node, byVal));
    optional = byVal = false;
  }
  // For (a, Optional b, Optional c) the index is 1; without an Optional it equals the number of
  // parameters.
  if (desc.nFirstOptional < 0) desc.nFirstOptional = desc.params.size();
}

// The module's code, before a procedure or after it, must not run into it. A script whose first
// item is a procedure starts in that procedure.
bool CodeGenerator::NeedsGuard() const {
  if (m_ctx.HasOption(TAL_OPTION_PROCEDURES_ONLY)) return m_bHasModuleCode;
  return m_ctx.HasOption(TAL_OPTION_SCRIPT_ENGINE) || m_emit.GetPosition() > 0 ||
         !m_compiler.bAtFirstItem;
}

// So does a script that turns out to have nothing but declarations and procedures.
void CodeGenerator::FinishModule() {
  m_emit.ResolveModuleLabels();
  if (!m_ctx.HasOption(TAL_OPTION_SCRIPT_ENGINE)) m_emit.DropFirstGuardIfNoCodeFollows();
}

}  // namespace talmic
