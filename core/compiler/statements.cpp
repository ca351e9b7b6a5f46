// Statements and control flow.
//
// The jump that ends a branch or a round belongs to the block's last line. On the line of the
// statement before it, Resume Next would skip it along with that statement.

#include "core/compiler/code_generator.h"
#include "core/compiler/storage.h"
#include "core/context.h"
#include "platform/scope.h"

namespace talmic {
namespace {

// Turns the statements of the tree into opcodes, one node at a time. CompileStatements walks a
// list of siblings, CompileStatement sets the line and brackets the temporaries, and
// DispatchStatement picks the method for the kind of node; blocks call back into CompileStatements
// for their bodies. Forward jumps are emitted first and patched once their target is reached.
// Errors are kept in m_ctx, which is checked before each statement of a list and before a loop is
// closed.
constexpr int kReturnFromGoSub = 0;
constexpr int kNoErrorHandler = 0;
// The scanner enters a number that stands as a label with an underscore before it, so 0 arrives as
// "_0" and 10 as "_10".
constexpr std::wstring_view kLineNumberZero = L"_0";

bool IsBranch(const ParseNode& node) {
  return node.nKind == NodeKind::ElseIf || node.nKind == NodeKind::Else;
}

}  // namespace

void CodeGenerator::CompileStatements(ParseNode* first) {
  for (ParseNode& statement : Siblings(first)) {
    if (m_ctx.Failed()) return;
    CompileStatement(statement);
  }
}

// A block's own temporaries, such as the object of a With, last until the block ends.
void CodeGenerator::CompileStatement(ParseNode& node) {
  if (!CanDescend(node)) return;
  // A sequence gets no mark or line of its own; each statement in it does.
  if (node.nKind == NodeKind::StmtSeq) return CompileStatements(node.pChild);
  const Emitter::Mark mark = m_emit.MarkTemporaries();
  // What one statement has bound must not be taken up by the next.
  m_boundElements.clear();
  BeginLine(node);
  DispatchStatement(node);
  m_emit.EmitClearTemporaries(mark);
}

void CodeGenerator::DispatchStatement(ParseNode& node) {
  switch (node.nKind) {
    case NodeKind::Assign:
      return CompileAssignment(node, Use::Put);
    case NodeKind::ObjAssign:
      return CompileAssignment(node, Use::PutRef);
    case NodeKind::CallFunc:
      CompileCall(*node.pChild, node.pChild->pNext, Use::Call);
      return;
    case NodeKind::CallMethod:
      return CompileCallStatement(node);
    case NodeKind::ObjMethod:
      return CompileMethodStatement(node);
    case NodeKind::LDim:
    case NodeKind::Static:
      // The clearing is code at the place of the declaration, so it runs again whenever control
      // comes by, as in a loop.
      for (const int slot : DeclareVariables(m_compiler, node)) m_emit.Emit(OP_CLEAR, slot);
      return;
    case NodeKind::If:
      return CompileIf(node);
    case NodeKind::Select:
      return CompileSelect(node);
    case NodeKind::With:
      return CompileWith(node);
    case NodeKind::For:
    case NodeKind::ForStep:
      return CompileFor(node);
    case NodeKind::ForEach:
      return CompileForEach(node);
    case NodeKind::DoCondLoop:
      return CompileWhile(node);
    case NodeKind::SDoLoopCond:
      // The loop opened here stays open until an EDoLoopCond closes it through CompileLoopEnd.
      m_emit.OpenLoop();
      return CompileStatements(node.pChild);
    case NodeKind::EDoLoopCond:
      return CompileLoopEnd(node);
    case NodeKind::Next:
    case NodeKind::Ident:
    case NodeKind::ObjectRef:
      // These make no code, because CompileFor and CompileForEach close their loops themselves.
      return;  // a Next, or a name after it
    case NodeKind::ExitLoop:
      return m_emit.EmitExitJump(node.nValue ? LoopKind::For : LoopKind::Do);
    case NodeKind::ExitSub:
      m_emit.Emit(OP_RETURN);
      return;
    case NodeKind::Return:
      // The operand sets this apart from the OP_RETURN without one, which leaves the procedure.
      m_emit.Emit(OP_RETURN, kReturnFromGoSub);
      return;
    case NodeKind::End:
    case NodeKind::Stop:
      m_emit.Emit(OP_END);
      return;
    case NodeKind::LineLabel:
      return CompileLabel(node);
    case NodeKind::GoTo:
      return m_emit.EmitJumpToLabel(OP_JUMP_OUT, *node.pSymbol);
    case NodeKind::GoSub:
      return m_emit.EmitJumpToLabel(OP_GOSUB, *node.pSymbol);
    case NodeKind::ErrorGoTo:
      return CompileErrorJump(OP_ON_ERROR, node, kNoErrorHandler);
    case NodeKind::ResumeLine:
      return CompileErrorJump(OP_RESUME_NEXT, node, kNoOperand);
    case NodeKind::ErrorNext:
      m_emit.Emit(OP_ON_ERROR);
      return;
    case NodeKind::ResumeNext:
      m_emit.Emit(OP_RESUME_NEXT);
      return;
    default:
      return CompileKeywordStatement(node);
  }
}

// An expression, or with a selector the tests of a Case. Its temporaries are released before the
// jump that follows, whichever way that goes.
int CodeGenerator::CompileCondition(ParseNode& node, std::optional<int> selector) {
  const Emitter::Mark mark = m_emit.MarkTemporaries();
  int condition = selector ? CompileCaseTests(node, *selector) : CompileNode(node);
  // The clearing below would take away the value that the jump is about to test, so it is first
  // moved to an integer slot, which has nothing to release.
  if (m_emit.IsHeldLast(condition, mark)) {
    const int held = std::exchange(condition, m_store.AddTemporary(VT_I4));
    m_emit.EmitMove(condition, held);
  }
  m_emit.EmitClearTemporaries(mark);
  return condition;
}

// For "If a … ElseIf b … Else … End If", the false jump of a is patched to the test of b and that
// of b to the Else part. The first two bodies each end in an exit jump, and CloseBranches patches
// both exits to the end.
void CodeGenerator::CompileIf(ParseNode& node) {
  Branches branches{
      node.nPiece, node.nLine, m_emit.EmitJumpIfFalse(CompileCondition(*node.pChild)), {}};
  for (ParseNode& child : Siblings(node.pChild->pNext)) {
    if (IsBranch(child)) {
      CompileBranch(branches, child, std::nullopt);
    } else {
      CompileStatement(child);
    }
  }
  CloseBranches(branches);
}

void CodeGenerator::CompileSelect(ParseNode& node) {
  // The selector is compiled once, before all arms, and its temporaries last until the whole
  // Select ends, since every Case tests the same slot.
  const int selector = CompileNode(*node.pChild);
  // No jump is pending yet, so the first arm emits no exit.
  Branches branches{node.nPiece, node.nLine, std::nullopt, {}};
  for (ParseNode& arm : Siblings(node.pChild->pNext)) CompileBranch(branches, arm, selector);
  CloseBranches(branches);
}

// An ElseIf, Else, Case or Case Else, which ends the branch before it.
void CodeGenerator::CompileBranch(Branches& branches, ParseNode& node,
                                  std::optional<int> selector) {
  if (const std::optional<int> jump = std::exchange(branches.pendingJump, std::nullopt)) {
    // The jump belongs to the block's end, unless that is in a later piece: pieces must rise
    // through the code, and the branches after it come first.
    if (branches.nEndPiece == m_ctx.nCurrentPiece) m_ctx.nLine = branches.nEndLine;
    // The exit has to come before the patch: the false jump must land behind it, at the start of
    // the next branch.
    branches.exits.push_back(m_emit.EmitBlockExit());
    m_emit.PatchToHere(*jump);
  }
  ParseNode* body = node.pChild;
  if (node.nKind == NodeKind::ElseIf || node.nKind == NodeKind::Case) {
    BeginLine(node);
    branches.pendingJump = m_emit.EmitJumpIfFalse(CompileCondition(*body, selector));
    body = body->pNext;
  }
  CompileStatements(body);
}

void CodeGenerator::CloseBranches(Branches& branches) {
  // Without an Else or Case Else the last test is still pending, and its false jump leads to the
  // end of the block.
  if (branches.pendingJump) m_emit.PatchToHere(*branches.pendingJump);
  m_emit.PatchChainToHere(branches.exits);
  // The clearing of temporaries that CompileStatement emits next then belongs to the block's end.
  m_ctx.LocateAt(branches.nEndPiece, branches.nEndLine);
}

// The children are the counter, the start, the limit, the step if the node is a ForStep, and then
// the body. Limit and step are fixed before the counter is assigned: with i at 5, "For i = 1 To i"
// runs up to 5, not 1.
void CodeGenerator::CompileFor(ParseNode& node) {
  ParseNode& start = *node.pChild->pNext;
  ParseNode& limit = *start.pNext;
  ParseNode* step = node.nKind == NodeKind::ForStep ? limit.pNext : nullptr;

  const int counter = CompileLoopVariable(*node.pChild);
  const int startSlot = CompileNode(start);
  const int limitSlot = CompileSnapshot(limit);
  const int stepSlot = step ? CompileSnapshot(*step) : kNoOperand;
  m_emit.EmitMove(counter, startSlot);
  m_emit.EmitForHead(step ? OP_FOR_TEST_SIGNED : OP_FOR_TEST, counter, limitSlot);
  CompileStatements(step ? step->pNext : limit.pNext);
  if (m_ctx.Failed()) return;

  m_ctx.LocateAt(node.nPiece, node.nLine);
  if (step) return m_emit.EmitNextStep(stepSlot);
  m_emit.EmitNext();
}

void CodeGenerator::CompileForEach(ParseNode& node) {
  ParseNode& collection = *node.pChild->pNext;
  const int element = CompileLoopVariable(*node.pChild);
  const int collectionSlot = CompileNode(collection);
  // The hidden integer keeps the loop's place in the collection. Each element arrives in the
  // result slot and is moved out at once, before the body can overwrite it.
  m_emit.EmitForHead(OP_FOR_EACH, m_store.AddTemporary(VT_I4), collectionSlot);
  m_emit.EmitMove(element, VariableStore::kResultSlot);
  CompileStatements(collection.pNext);
  if (m_ctx.Failed()) return;

  m_ctx.LocateAt(node.nPiece, node.nLine);
  m_emit.EmitNext();
}

int CodeGenerator::CompileLoopVariable(ParseNode& node) {
  // A bare name is taken by its slot and not compiled as an expression, even when it is a FuncRef.
  const bool isName = node.nKind == NodeKind::Ident || node.nKind == NodeKind::FuncRef;
  return Assignable(isName ? SlotOfName(node) : CompileNode(node), node);
}

// The value in a slot that the statements to come cannot change.
int CodeGenerator::CompileSnapshot(ParseNode& node) {
  const int slot = CompileNode(node);
  // The result slot is reused by later operations, so its value is copied whatever it holds.
  if (slot != VariableStore::kResultSlot && m_store[slot].HoldsOwnValue()) return slot;
  const VARTYPE type = m_store[slot].GetType();
  // A type that is not a plain value type is kept in a Variant.
  const int copy = AddReceiver(IsValueType(type) ? type : VARTYPE{VT_VARIANT});
  m_emit.EmitMove(copy, slot);
  return copy;
}

void CodeGenerator::CompileWhile(ParseNode& node) {
  // Taken before the condition is compiled, so that each round evaluates it anew.
  const int top = m_emit.GetPosition();
  m_emit.EmitLoopCondition(CompileCondition(*node.pChild), top);
  CompileStatements(node.pChild->pNext);
  if (m_ctx.Failed()) return;

  m_ctx.LocateAt(node.nPiece, node.nLine);
  m_emit.EmitLoopEnd();
}

void CodeGenerator::CompileLoopEnd(ParseNode& node) {
  // A Loop without a condition goes back unconditionally; only an Exit or another jump leaves it.
  if (!node.pChild) return m_emit.EmitLoopEnd();
  m_emit.EmitLoopEndIfFalse(CompileCondition(*node.pChild));
}

void CodeGenerator::CompileWith(ParseNode& node) {
  // The object is compiled while m_withSlot still names the outer With, so "With .Child" selects
  // from that one. The scope puts the outer slot back when this block ends.
  const ScopedValue scope(m_withSlot, CompileObject(*node.pChild));
  CompileStatements(node.pChild->pNext);
  m_ctx.LocateAt(node.nPiece, node.nLine);
}

void CodeGenerator::CompileLabel(ParseNode& node) {
  // DefineLabel refuses a label that is already defined.
  if (!m_emit.DefineLabel(*node.pSymbol)) Fail(TYPE_E_AMBIGUOUSNAME, node, node.pSymbol->pszName);
}

// The line number 0 is no label: it stands for the operand `lineZero`.
void CodeGenerator::CompileErrorJump(Opcode op, ParseNode& node, int lineZero) {
  // "On Error GoTo 10" has the symbol "_10" and becomes a jump to that label, while "On Error GoTo
  // 0" emits the operand kNoErrorHandler instead.
  if (node.pSymbol->pszName != kLineNumberZero) return m_emit.EmitJumpToLabel(op, *node.pSymbol);
  m_emit.Emit(op, kNoOperand, kNoOperand, lineZero);
}

}  // namespace talmic
