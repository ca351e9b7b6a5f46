// The state of one run of the program. It is all here and none of it on the machine's stack, so a
// run can stop at any depth and go on later.
#pragma once

#include <memory>
#include <vector>

#include "core/vm/fast_cell.h"
#include "core/vm/linker.h"
#include "core/vm/program.h"
#include "platform/com_ptr.h"

namespace talmic {

// The module's code, a call of a script procedure, or a GoSub. A procedure has its own error
// handling; a GoSub works with its procedure's, and hands it back when it returns.
struct Level {
  static constexpr int kNoHandler = 0;
  static constexpr int kResumeNext = -1;

  Routine* pRoutine = nullptr;    // null in module-level code
  Variable* pFrame = nullptr;     // a GoSub works in its procedure's frame
  const Step* pOpener = nullptr;  // the call or GoSub in the level below
  bool bGoSub = false;
  bool bStepping = false;  // a debugger's step ends at this level's next line

  int nOnErrorTarget = kNoHandler;  // or kResumeNext, or the handler's first instruction
  int nActiveHandler = kNoHandler;
  int nErrorIp = 0;                  // what the active handler took the error of
  bool bHandlerChoseTarget = false;  // by an On Error of its own, which its Resume keeps
};

// A For Each that has begun and not ended.
struct OpenLoop {
  const Variable* pFrame;
  int nHeadIp;
  size_t nNextElement = 0;             // over an array
  CComPtr2<IEnumVARIANT> pEnumerator;  // over an object
  bool bRepeating = false;             // its head is reached from its Next, not from above
};

struct Run {
  Run() = default;
  Run(const Run&) = delete;
  ~Run() { Unwind(0); }

  Level& Top() { return levels.back(); }
  bool IsOver() const { return levels.empty(); }

  // Ends the levels above the first `depth`, releasing what their variables hold.
  void Unwind(size_t depth) noexcept;

  StepMode mode = StepMode::Plain;
  std::vector<Level> levels;
  std::vector<OpenLoop> loops;  // oldest first
  int ip = 0;                   // of the top level

  bool bYieldDue = true;
  unsigned nSkippedYields = 0;  // since an error handler began

  SourcePosition stopLine;          // a step does not end at the line from which it started
  bool bResuming = false;           // nor does the breakpoint there stop it again
  bool bStoppedFromWithin = false;  // by a run that a built-in started, such as a dialog's function

  // Of a call for the host.
  std::vector<Variable> arguments;
  bool bArgumentsOutliveCall = false;  // the host keeps what it passed by reference until the end

  Variable result;  // of the procedure that returned last

  FastCell::Loan loans[3];  // what fields among the operands a, b and d lend the fast loop

  Run* pOuter = nullptr;  // while it runs: the run from within which it was started

  // Made by the host while another run was stopped. It ends at an error instead of stopping
  // there, and the runs stopped before it do not wait for it to end.
  bool bApart = false;
};

}  // namespace talmic
