// Appends instructions to the Program and keeps track of the jumps whose targets are not known yet.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/symbols.h"
#include "core/vm/program.h"

namespace talmic {

class Context;

// Exit For leaves the innermost For or For Each, Exit Do the innermost Do or While.
enum class LoopKind : uint8_t { Do, For };

// Every instruction gets the Context's current line. Whatever returns an int returns the index of
// the instruction that it appended.
class Emitter {
 public:
  explicit Emitter(Context& ctx);

  int GetPosition() const { return m_program.GetPosition(); }
  int Emit(Opcode op, int a = kNoOperand, int b = kNoOperand, int c = kNoOperand) {
    return m_program.Emit(op, a, b, c);
  }

  // --- Values and calls

  void EmitMove(int dest, int source, bool isSet = false);
  void EmitPushArg(int slot) { Emit(OP_PUSH, slot); }
  // `first` is the slot of the first argument, unless that was pushed like the others.
  void EmitCall(int procedure, int count, int first = kNoOperand) {
    Emit(OP_CALL, procedure, count, first);
  }
  // Takes the value of the call that was just emitted.
  void EmitCallResult(int dest);

  // --- Temporaries that may keep an object alive. Those held since a mark are cleared together.

  using Mark = size_t;
  void Hold(int temporary) { m_temporaries.push_back(temporary); }
  Mark MarkTemporaries() const { return m_temporaries.size(); }
  bool IsHeldLast(int slot, Mark mark) const {
    return m_temporaries.size() > mark && m_temporaries.back() == slot;
  }
  void EmitClearTemporaries(Mark mark);

  // --- Forward jumps

  int EmitJumpIfFalse(int condition) { return Emit(OP_JUMP_IF_FALSE, condition); }
  int EmitBlockExit() { return Emit(OP_JUMP_OUT); }
  void PatchToHere(int jump) { m_program[jump].c = GetPosition(); }
  void PatchChainToHere(const std::vector<int>& jumps);

  // --- Guards: the jumps that take the module's code past each procedure

  int EmitGuard() { return Emit(OP_JUMP); }
  void DropFirstGuardIfNoCodeFollows();

  // --- Loops. Each one that is opened is closed by one of the four ends.

  void EmitForHead(Opcode op, int a, int b);
  // `top` is where the code of the condition begins.
  void EmitLoopCondition(int condition, int top);
  void OpenLoop();
  void EmitExitJump(LoopKind kind);

  void EmitNext();
  void EmitNextStep(int step);
  void EmitLoopEnd();
  void EmitLoopEndIfFalse(int condition);

  // --- Labels. A procedure's labels are its own; the module's last for the whole compile, so a
  // jump of the module's code may go to a label further down.

  // False for a label that is defined already.
  bool DefineLabel(const SymbolRecord& label);
  void EmitJumpToLabel(Opcode op, const SymbolRecord& label);
  // At the end of a procedure or a line of the module's code.
  void ResolveLabels();
  // At the end of the compile: what the module's code still jumps to is not defined.
  void ResolveModuleLabels();
  void ForgetProcedureLabels() { m_procedureLabels.clear(); }

 private:
  struct Loop {
    LoopKind kind;
    int nHead;  // the instruction that tests; none in a Do without a leading condition
    int nTop;   // where each round begins
    std::vector<int> exits;
  };
  struct LabelJump {
    int nJump;
    const SymbolRecord* pLabel;
  };
  using Labels = std::unordered_map<const SymbolRecord*, int>;

  void EmitNothing() { Emit(OP_LOOP_IF_FALSE, kNoOperand, kNoOperand, GetPosition() + 1); }
  void CloseFor(Opcode next, int step);
  void CloseLoop();
  Labels& LabelsInScope();
  std::vector<LabelJump>& JumpsInScope();
  // Leaves the jumps whose label is not defined yet, or raises for the first.
  void Resolve(std::vector<LabelJump>& jumps, const Labels& labels, bool mustFind);

  Context& m_ctx;
  Program& m_program;
  std::vector<int> m_temporaries;
  std::vector<Loop> m_loops;
  std::vector<LabelJump> m_moduleJumps;
  std::vector<LabelJump> m_procedureJumps;
  Labels m_moduleLabels;
  Labels m_procedureLabels;
};

}  // namespace talmic
