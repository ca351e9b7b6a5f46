// Instruction sequences and back-patching.

#include "core/compiler/emitter.h"

#include <algorithm>

#include "core/context.h"

namespace talmic {

// Appends instructions in order and fills in operand c of a jump once its target is known. Open
// loops form a stack: an exit adds its jump to the loop it leaves, and closing the loop patches
// those jumps to the instruction after it. Jumps to labels wait in two lists, one for the module
// and one for the current procedure, until ResolveLabels or ResolveModuleLabels finds their
// targets.
Emitter::Emitter(Context& ctx) : m_ctx(ctx), m_program(ctx.program) {}

void Emitter::EmitMove(int dest, int source, bool isSet) {
  // Directly after a call, this would be the call's value instead of the running Function's.
  if (source == VariableStore::kResultSlot && GetPosition() > 0 &&
      m_program.Code().back().op == OP_CALL) {
    EmitNothing();
  }
  Emit(OP_MOVE, source, isSet, dest);
}

void Emitter::EmitCallResult(int dest) { Emit(OP_MOVE, VariableStore::kResultSlot, 0, dest); }

void Emitter::EmitClearTemporaries(Mark mark) {
  for (; m_temporaries.size() > mark; m_temporaries.pop_back()) {
    Emit(OP_CLEAR, m_temporaries.back());
  }
}

void Emitter::PatchChainToHere(const std::vector<int>& jumps) {
  for (const int jump : jumps) PatchToHere(jump);
}

// Instructions cannot be taken out, so the guard becomes one that does nothing.
void Emitter::DropFirstGuardIfNoCodeFollows() {
  int at = 0;
  while (at < GetPosition() && m_program[at].op == OP_JUMP) at = m_program[at].c;
  // At 0 the program is empty or does not begin with a guard; below the end, the chain of guards
  // has led to code of the module. With guards 0 to 5 and 5 to 9 and a position of 9, nothing
  // follows and the first one is dropped.
  if (at == 0 || at < GetPosition()) return;
  m_program[0].op = OP_LOOP_IF_FALSE;
  m_program[0].c = 1;
}

void Emitter::EmitForHead(Opcode op, int a, int b) {
  const int head = Emit(op, a, b);
  m_loops.push_back({.kind = LoopKind::For, .nHead = head, .nTop = head, .exits = {}});
}

void Emitter::EmitLoopCondition(int condition, int top) {
  const int head = Emit(OP_LOOP_IF_FALSE, condition, top);
  m_loops.push_back({.kind = LoopKind::Do, .nHead = head, .nTop = top, .exits = {head}});
}

void Emitter::OpenLoop() {
  m_loops.push_back(
      {.kind = LoopKind::Do, .nHead = kNoOperand, .nTop = GetPosition(), .exits = {}});
}

void Emitter::EmitExitJump(LoopKind kind) {
  // Searches from the innermost loop outwards and passes over loops of the other kind, so Exit For
  // inside a Do leaves the For around it.
  const auto loop = std::find_if(m_loops.rbegin(), m_loops.rend(),
                                 [kind](const Loop& open) { return open.kind == kind; });
  if (loop == m_loops.rend()) {
    m_ctx.RaiseError(E_SCRIPT_EXIT_OUTSIDE_LOOP);
    return;
  }
  loop->exits.push_back(Emit(OP_JUMP_OUT, loop->nHead));
}

void Emitter::EmitNext() { CloseFor(OP_NEXT, kNoOperand); }

void Emitter::EmitNextStep(int step) { CloseFor(OP_NEXT_STEP, step); }

void Emitter::EmitLoopEnd() {
  Emit(OP_LOOP_JUMP, kNoOperand, kNoOperand, m_loops.back().nTop);
  CloseLoop();
}

void Emitter::EmitLoopEndIfFalse(int condition) {
  Emit(OP_LOOP_IF_FALSE, condition, GetPosition() + 1, m_loops.back().nTop);
  CloseLoop();
}

void Emitter::CloseFor(Opcode next, int step) {
  const int head = m_loops.back().nHead;
  PatchToHere(head);
  Emit(next, step, 0, head);
  CloseLoop();
}

void Emitter::CloseLoop() {
  // Runs after the closing instruction has been emitted, so the exits land behind that.
  PatchChainToHere(m_loops.back().exits);
  m_loops.pop_back();
}

bool Emitter::DefineLabel(const SymbolRecord& label) {
  // To On Error, the address 0 means "no handler".
  if (GetPosition() == 0) EmitNothing();
  // emplace keeps the first definition of a label; a second one changes nothing and gives false.
  return LabelsInScope().emplace(&label, GetPosition()).second;
}

void Emitter::EmitJumpToLabel(Opcode op, const SymbolRecord& label) {
  JumpsInScope().push_back({Emit(op), &label});
}

void Emitter::ResolveLabels() {
  // A procedure ends here, so its labels must all be known. The module's jumps may stay open until
  // ResolveModuleLabels.
  const bool inProcedure = m_ctx.symbols.InProcedure();
  Resolve(JumpsInScope(), LabelsInScope(), inProcedure);
}

void Emitter::ResolveModuleLabels() { Resolve(m_moduleJumps, m_moduleLabels, true); }

void Emitter::Resolve(std::vector<LabelJump>& jumps, const Labels& labels, bool mustFind) {
  std::erase_if(jumps, [&](const LabelJump& jump) {
    const auto found = labels.find(jump.pLabel);
    if (found != labels.end()) m_program[jump.nJump].c = found->second;
    return found != labels.end();
  });
  if (jumps.empty() || !mustFind) return;
  // The error belongs to the line of the jump, not to the one being compiled now, so the Context's
  // position is set back before raising.
  const SourcePosition first = m_program.PositionOf(jumps.front().nJump);
  m_ctx.nLine = first.line;
  m_ctx.nCurrentPiece = first.piece;
  m_ctx.RaiseError(E_SCRIPT_LABEL_NOT_DEFINED);
  jumps.clear();
}

Emitter::Labels& Emitter::LabelsInScope() {
  return m_ctx.symbols.InProcedure() ? m_procedureLabels : m_moduleLabels;
}

std::vector<Emitter::LabelJump>& Emitter::JumpsInScope() {
  return m_ctx.symbols.InProcedure() ? m_procedureJumps : m_moduleJumps;
}

}  // namespace talmic
