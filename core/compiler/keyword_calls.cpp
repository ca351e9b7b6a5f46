// Statements and functions that have a syntax of their own and are carried out by a built-in.

#include <fcntl.h>
#include <sys/stat.h>

#include <ranges>

#include "core/compiler/code_generator.h"
#include "core/context.h"
#include "core/values/array.h"

namespace talmic {
namespace {

// The C runtime's flags for the For clause of an Open.
int OpenFlags(const ParseNode& open) {
  // The first clause found decides. All modes are binary, so the C runtime leaves line ends alone,
  // and only Input lacks _O_CREAT, so that opening a missing file fails instead of making an empty
  // one.
  if (FindChild(open, NodeKind::Input)) return _O_BINARY | _O_RDONLY;
  if (FindChild(open, NodeKind::Output)) return _O_BINARY | _O_CREAT | _O_TRUNC | _O_WRONLY;
  if (FindChild(open, NodeKind::Append)) return _O_BINARY | _O_CREAT | _O_APPEND | _O_WRONLY;
  if (FindChild(open, NodeKind::Binary)) return _O_BINARY | _O_CREAT | _O_RDWR;
  return _O_BINARY | _O_CREAT | _O_APPEND | _O_RDWR;
}

// And for its Access clause.
int OpenPermission(const ParseNode& open) {
  if (FindChild(open, NodeKind::Read)) return _S_IREAD;
  if (FindChild(open, NodeKind::Write)) return _S_IWRITE;
  // Also the answer when the statement has no Access clause.
  return _S_IREAD | _S_IWRITE;
}

// Reads the type from the slot of the array's name and compiles nothing, so the test emits no
// code. The node must have a child if it is one of these two kinds.
bool IsVariantElement(const VariableStore& store, const ParseNode& node) {
  if (node.nKind != NodeKind::ArrayRef && node.nKind != NodeKind::ItemRef) return false;
  const ParseNode& name = *node.pChild;
  return !name.pChild && store[name.pSymbol->nSlot].GetBaseType() == VT_VARIANT;
}

// The node must have at least one child.
ParseNode& LastChild(const ParseNode& node) {
  ParseNode* last = node.pChild;
  while (last->pNext) last = last->pNext;
  return *last;
}

}  // namespace

void CodeGenerator::CompileKeywordStatement(ParseNode& node) {
  switch (node.nKind) {
    case NodeKind::Print:
      return EmitKeywordCall(Builtin(Token::Print), node.pChild);
    case NodeKind::FPrint:
      // The symbol of the Print keyword already leads to the procedure of the plain Print, so
      // printing to a file needs a hidden name.
      return EmitKeywordCall(Builtin(L"_FPrint"), node.pChild);
    case NodeKind::FWrite:
      return EmitKeywordCall(Builtin(Token::Write), node.pChild);
    case NodeKind::Close:
      return EmitKeywordCall(Builtin(Token::Close), node.pChild);
    case NodeKind::Get:
      return EmitKeywordCall(Builtin(Token::Get), node.pChild);
    case NodeKind::Put:
      return EmitKeywordCall(Builtin(Token::Put), node.pChild);
    case NodeKind::SeekStmt:
      return EmitKeywordCall(Builtin(L"_SeekStmt"), node.pChild);
    case NodeKind::Name:
      return EmitKeywordCall(Builtin(Token::Name), node.pChild);
    case NodeKind::DateStmt:  // scripts do not get to set the clock
      // Null leaves the node's children uncompiled, so nothing in them is evaluated.
      return EmitKeywordCall(Builtin(Token::Date), nullptr);
    case NodeKind::Open:
      return CompileOpen(node);
    case NodeKind::InputStmt:
      return CompileInput(node);
    case NodeKind::LineInput:
      return CompileLineInput(node);
    case NodeKind::ReDim:
      return CompileReDim(node);
    case NodeKind::Dialog:
      // As a statement, the dialog's result is dropped.
      CompileDialog(node);
      return;
    default:
      Fail(E_FAIL, node);
  }
}

int CodeGenerator::EmitBuiltinCallWithResult(Token keyword, ParseNode* arguments) {
  EmitKeywordCall(Builtin(keyword), arguments);
  return TakeResult(Builtin(keyword));
}

int CodeGenerator::CompileDialog(ParseNode& node) {
  // Inside a procedure, CompileDialogOperand gave each name that had no slot yet an unnamed copy
  // to stand for it. The local's current value must reach that copy before the call. A name that
  // still has slot 0 is skipped.
  for (DialogOperand& operand : m_dialogOperands) {
    if (const int local = operand.name.pSymbol->nSlot) m_emit.EmitMove(operand.nCopy, local);
  }
  return EmitBuiltinCallWithResult(Token::Dialog, node.pChild);
}

void CodeGenerator::CompileOpen(ParseNode& node) {
  const int name = CompileNode(*node.pChild);
  // Arguments are pushed from the last to the first, and the first goes into EmitCall itself.
  // `Open f For Input As #1` thus passes f, the open flags, the permission and 1, which makes the
  // count 4.
  m_emit.EmitPushArg(CompileNode(LastChild(node)));
  m_emit.EmitPushArg(m_store.AddLiteral(Value::Long(OpenPermission(node))));
  m_emit.EmitPushArg(m_store.AddLiteral(Value::Long(OpenFlags(node))));
  m_emit.EmitCall(Builtin(Token::Open), 4, name);
}

// An element of a Variant array is not passed by reference, so it is read into a variable of its
// own and assigned afterwards.
void CodeGenerator::CompileInput(ParseNode& node) {
  std::vector<ParseNode*> targets;
  // The siblings are linked forwards only, but the arguments have to be pushed backwards.
  for (ParseNode& target : Siblings(node.pChild->pNext)) targets.push_back(&target);

  std::vector<std::pair<ParseNode*, int>> detours;
  for (ParseNode* target : targets | std::views::reverse) {
    if (!IsVariantElement(m_store, *target)) {
      m_emit.EmitPushArg(CompileNode(*target));
      continue;
    }
    // In `Input #1, i, v(i)` with a Variant array v, the call fills i and this slot, and v(i) is
    // assigned from it later.
    detours.emplace_back(target, m_store.AddSlot(VT_VARIANT, Variable::kUnnamed));
    m_emit.EmitPushArg(detours.back().second);
  }
  m_emit.EmitCall(Builtin(L"_InputStmt"), targets.size() + 1, CompileNode(*node.pChild));
  // The detours were collected from right to left, so reversing them assigns in source order.
  // Subscripts are compiled only here, after the call, so v(i) above uses the i that was just
  // read.
  for (const auto& [target, value] : detours | std::views::reverse) AssignTo(*target, value);
}

void CodeGenerator::CompileLineInput(ParseNode& node) {
  const int procedure = Builtin(L"_LineInput");
  m_emit.EmitCall(procedure, 1, CompileNode(*node.pChild));
  // The line comes back as a result and not through a reference, so an element of a Variant array
  // needs no detour here.
  AssignTo(*node.pChild->pNext, TakeResult(procedure));
}

// The lower bound is always passed, so that the call does not depend on Option Base.
void CodeGenerator::CompileReDim(ParseNode& node) {
  ParseNode& name = *FindChild(node, NodeKind::ArrIdent);
  const int array = CompileNode(name);
  // Tested while compiling, so the statement fails even if it would never run.
  if (IsFixedArray(m_store[array].GetArray())) {
    Fail(E_SCRIPT_CANNOT_COMPLETE, node, L"Array already dimensioned");
    return;
  }
  ParseNode* bounds = name.pNext->pChild;
  if (PushArguments(bounds) == 1) {
    // Pushed after the upper bound, it arrives before it: under Option Base 1, `ReDim a(5)` passes
    // the same 1 and 5 as `ReDim a(1 To 5)`.
    m_emit.EmitPushArg(m_store.AddLiteral(Value::Long(m_ctx.nOptionBase)));
  }
  m_emit.EmitPushArg(array);
  const Token preserve = FindChild(node, NodeKind::Preserve) ? Token::True : Token::False;
  // The four are the Preserve flag, the array, the lower and the upper bound. The flag is the slot
  // of the True or False symbol, so no literal is added.
  m_emit.EmitCall(Builtin(Token::ReDim), 4, m_ctx.symbols[preserve].nSlot);
}

void CodeGenerator::EmitKeywordCall(int procedure, ParseNode* arguments) {
  if (!arguments) return m_emit.EmitCall(procedure, 0);
  // The first argument is not pushed but handed to EmitCall, hence the 1: of three arguments two
  // are pushed and the count is 3.
  const int count = PushArguments(arguments->pNext) + 1;
  m_emit.EmitCall(procedure, count, CompileNode(*arguments));
}

int CodeGenerator::Builtin(Token keyword) const { return m_ctx.symbols[keyword].nSlot; }

// No script can spell, and so none can hide, a name that begins with an underscore.
int CodeGenerator::Builtin(std::wstring_view hiddenName) const {
  // The lookup is not tested, so the name must already be in the symbol table.
  return m_ctx.symbols.Lookup(hiddenName)->nSlot;
}

}  // namespace talmic
