// The code generator's entries, and its dispatch over the kinds of expression.

#include "core/compiler/code_generator.h"

#include "core/compiler/actions.h"
#include "core/compiler/compiler.h"
#include "core/compiler/constants.h"
#include "core/context.h"
#include "platform/stack.h"

namespace talmic {
namespace {

// Constants and dialogs are defined while parsing, and leave an empty statement.
bool BeginsWithDeclaration(const ParseNode& line) {
  const ParseNode* statement = &line;
  while (statement && (statement == &line || statement->nKind == NodeKind::StmtSeq)) {
    statement = statement->pChild;
  }
  return !statement || statement->nKind == NodeKind::LDim;
}

}  // namespace

CodeGenerator::CodeGenerator(Compiler& compiler, Context& ctx)
    : m_compiler(compiler), m_ctx(ctx), m_store(ctx.store), m_emit(ctx) {}

HRESULT ActStmts(Compiler& compiler, ParseNode& node) {
  compiler.generator.CompileModuleLine(node);
  return compiler.ctx.Status();
}

void CodeGenerator::CompileModuleLine(ParseNode& node) {
  if (m_ctx.HasOption(TAL_OPTION_PROCEDURES_ONLY) && !m_ctx.HasOption(TAL_OPTION_SCRIPT_ENGINE) &&
      !BeginsWithDeclaration(node)) {
    Fail(E_SCRIPT_CANNOT_COMPLETE, node, L"Invalid outside procedure");
    return;
  }
  const int start = m_emit.GetPosition();
  CompileStatements(node.pChild);
  m_emit.ResolveLabels();
  if (m_emit.GetPosition() != start) m_bHasModuleCode = true;
}

int CodeGenerator::CompileNode(ParseNode& node) {
  if (!CanDescend(node)) return m_ctx.nEmptySlot;
  if (IsConstant(node)) return CompileConstant(m_compiler, node);
  switch (node.nKind) {
    case NodeKind::Ident:
    case NodeKind::StrIdent:
    case NodeKind::ArrIdent:
    case NodeKind::DefName:
    case NodeKind::FuncRef:
    case NodeKind::ObjectRef:
      return CompileName(node);
    case NodeKind::Param:
    case NodeKind::TempVar:
      return CompileNode(*node.pChild);
    case NodeKind::Neg:
      return CompileUnary(OP_NEG, node);
    case NodeKind::Not:
      return CompileUnary(OP_NOT, node);
    case NodeKind::LNot:
      return CompileNegatedCondition(node);
    case NodeKind::ArrayRef:
    case NodeKind::CallFunc:
    case NodeKind::ItemRef:
      return CompileCall(*node.pChild, node.pChild->pNext, Use::Get);
    case NodeKind::GetProperty:
    case NodeKind::WithObj:
      return CompileMemberAccess(node, nullptr, Use::Get);
    case NodeKind::MemberOf:
      return CompileDialogField(node);
    case NodeKind::NewObj:
      return CompileNew(node);
    case NodeKind::Dialog:
      return CompileDialog(node);
    case NodeKind::DateFunc:
      return EmitBuiltinCallWithResult(Token::Date, nullptr);
    case NodeKind::InputFunc:
      return EmitBuiltinCallWithResult(Token::Input, node.pChild);
    case NodeKind::LeftFunc:
      return EmitBuiltinCallWithResult(Token::Left, node.pChild);
    case NodeKind::SeekFunc:
      return EmitBuiltinCallWithResult(Token::Seek, node.pChild);
    default:
      return CompileBinary(node);
  }
}

int CodeGenerator::Fail(HRESULT hr, const ParseNode& node, const wchar_t* detail) {
  m_compiler.RaiseErrorAtNode(hr, node, detail);
  return m_ctx.nEmptySlot;
}

// The parser limits nesting, but not the length of a chain such as a.b.c.
bool CodeGenerator::CanDescend(const ParseNode& node) {
  if (!HasStackRoom()) m_compiler.RaiseLimitAtNode(Limit::ExpressionDepth, node);
  return !m_ctx.Failed();
}

// All the code of a statement belongs to the line on which it begins, however it is continued, so
// that Resume Next never lands in the middle of one.
void CodeGenerator::BeginLine(const ParseNode& node) {
  const ParseNode* first = &node;
  while (first->pChild && first->pChild->nKind != NodeKind::StmtSeq) first = first->pChild;
  m_ctx.LocateAt(first->nPiece, first->nLine);
}

// A temporary for the value of a call or an element. An object in it is released with the
// statement.
int CodeGenerator::AddReceiver(VARTYPE type, const TypeDesc* recordType) {
  const int slot = m_store.AddTemporary(type, recordType);
  if (type == VT_VARIANT || type == VT_DISPATCH) m_emit.Hold(slot);
  return slot;
}

// Null unless the slot is one record.
const TypeDesc* CodeGenerator::RecordTypeOf(int slot) const {
  const Variable& cell = m_store[slot];
  return cell.GetType() == VT_USERDEFINED ? cell.GetRecordType() : nullptr;
}

}  // namespace talmic
