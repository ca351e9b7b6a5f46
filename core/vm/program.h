// The compiled code of a Context, and the ways to run it.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <memory>
#include <span>
#include <vector>

#include "core/vm/instruction.h"

namespace talmic {

class Context;
class Executor;
class Variable;

enum class StepMode {
  Plain = 0,
  Over = -1,  // to the next line, through calls
  Into = -2,  // to the next line, in whichever procedure
  Go = -4,    // to the next breakpoint
};

struct SourcePosition {
  int piece = -1;
  int line = -1;

  bool operator==(const SourcePosition&) const = default;
};

// An instruction keeps only the low bits of its piece. Pieces rise through the code, so these give
// back the whole numbers as long as no 255 pieces in a row are without code.
std::vector<uint16_t> WholePieces(std::span<const Instruction> code);

// A script debugger. It hears of every instruction before it runs, and decides by itself whether to
// wait there: the executor does not stop at breakpoints while it has an observer.
class InstructionObserver {
 public:
  // A failure ends the run with it, past every On Error.
  virtual HRESULT OnInstruction(SourcePosition position, bool breakpoint) = 0;

 protected:
  ~InstructionObserver() = default;
};

// The code is linked before it runs. Whatever an instruction holds, running it is safe: one with a
// bad opcode, slot, count or target raises "Illegal instruction in interpreter" when it is reached.
class Program {
 public:
  static constexpr int kMaxInstructions = 65280;

  explicit Program(Context& ctx);
  ~Program();

  // --- The code. It must not change while IsRunning(); a change forgets a stopped run.

  int GetPosition() const { return m_code.size(); }  // of the next instruction
  std::span<const Instruction> Code() const { return m_code; }
  SourcePosition PositionOf(int ip) const {
    return {m_pieces[ip], static_cast<int>(m_code[ip].line)};
  }
  std::span<const uint16_t> Pieces() const { return m_pieces; }  // the whole numbers

  // Appends an instruction at the Context's current piece and line and gives its index. A full
  // program raises "Cannot run script larger than 64k" and gives the last index, to stay patchable.
  int Emit(Opcode op, int a = kNoOperand, int b = kNoOperand, int c = kNoOperand);
  Instruction& operator[](int ip) { return m_code[ip]; }  // for patching what was just emitted
  void Truncate(int count);
  void SetCode(std::vector<Instruction> code);  // takes the pieces from WholePieces

  // --- Running. The result is S_OK, S_SCRIPT_END, S_SCRIPT_PAUSED, the yield callback's answer or
  // the error that no handler took. A run may start inside another, from a callback or a built-in.

  // Resumes the stopped run, or else starts at instruction 0. Other than in a Plain run the debug
  // cursor is cleared first and set at a stop, whose position also goes to `stop`.
  HRESULT Run(StepMode mode, SourcePosition* stop = nullptr);

  // A Plain run, or Go when breakpoints are set or a run is stopped.
  HRESULT Execute();

  // Calls the procedure that `symbol` names; `params` and `result` may be null. With breakpoints
  // set it runs in Go mode. A stopped run stays as it is: this one ends at an error instead of
  // stopping there, and should it stop at a breakpoint, it is resumed before the other.
  HRESULT CallProcedureByEntry(int symbol, DISPPARAMS* params, VARIANT* result);

  // The same, stopping at the first line. By-reference arguments stay bound until the run ends.
  // The debug cursor is set in any case, to no position if need be.
  HRESULT DebugCall(int symbol, DISPPARAMS* params, VARIANT* result, SourcePosition* stop);

  bool IsRunning() const;
  bool IsStopped() const;
  void Reset();  // forgets the stopped run

  // Where the stopped run stands; a stop also goes to the debug cursor.
  SourcePosition ReportStopPosition();

  // The instruction that is running, or that ran or stopped last; -1 before the first run.
  int CurrentInstruction() const;

  // The cell that a slot stands for now: a local's is that of its procedure's newest activation.
  Variable& CellOf(int slot);

  // The local or Static variable of that name in the procedure that is stopped, while nothing
  // runs; or null.
  Variable* FindLocal(int symbol);

  // --- Debugging

  // On the first instruction of that line; E_FAIL when it has none.
  HRESULT SetBreakpoint(int piece, int line) { return MarkBreakpoint(piece, line, true); }
  HRESULT ClearBreakpoint(int piece, int line) { return MarkBreakpoint(piece, line, false); }
  bool HasBreakpoints() const { return m_nBreakpoints > 0; }

  // Sends `message` to `window` for every breakpoint, with wParam 1 and the line as lParam.
  void ShowBreakpoints(HWND window, UINT message) const;

  void SetDebugNotify(InstructionObserver* observer) { m_observer = observer; }
  InstructionObserver* Observer() const { return m_observer; }

 private:
  HRESULT MarkBreakpoint(int piece, int line, bool set);
  HRESULT CallByEntry(int symbol, DISPPARAMS* params, VARIANT* result, StepMode mode);
  HRESULT ShowingStop(HRESULT outcome, SourcePosition* stop);
  void ClearDebugCursor();
  void SetDebugCursor(SourcePosition position);
  Executor& Linked();
  void Unlink();

  Context& m_ctx;
  std::vector<Instruction> m_code;
  std::vector<uint16_t> m_pieces;        // of each instruction
  std::unique_ptr<Executor> m_executor;  // of the code as it is; null until it is needed
  int m_nBreakpoints = 0;
  InstructionObserver* m_observer = nullptr;
};

}  // namespace talmic
