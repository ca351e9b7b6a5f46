// Runs linked code. The general path here can run any instruction and sees to errors, breakpoints
// and the host; as long as nobody watches, the fast loop runs whatever it can in between.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/vm/foreign_calls.h"
#include "core/vm/linker.h"
#include "core/vm/run.h"

namespace talmic {

// Where the fast loop stops for the general path to poll: nowhere, where the code goes back while a
// run is being interrupted, or wherever the host's yield callback is due.
enum class Polling { None, Interrupts, Yields };

// Runs shortcuts from `step` on, and gives the first step that needs the general path or before
// which a poll is due (fast_loop.cpp). It raises nothing, allocates nothing and calls nobody; of
// the built-ins' state it changes what their shortcuts change.
const Step* RunFast(Run& run, const Step* step, size_t maxLevels, Polling polling,
                    BuiltinState& builtins);

class Executor {
 public:
  Executor(Context& ctx, std::span<const Instruction> code);
  ~Executor();

  // --- Runs (executor.cpp)

  HRESULT Start(StepMode mode);
  HRESULT Resume(StepMode mode);

  // Calls anything with the run's arguments, of which `args` shows the ones that were given.
  HRESULT Call(std::unique_ptr<Run> call, ProcedureDesc& desc, Arguments args, Variable& result);

  bool IsRunning() const { return m_nEntries > 0; }
  Run* StoppedRun() const { return m_stopped.empty() ? nullptr : m_stopped.front().get(); }
  void ForgetStop() noexcept;

  int CurrentInstruction() const { return m_nIp; }
  Variable& CellOf(int slot);
  Variable* FindLocal(int symbol);

 private:
  class Entry;
  class ApartFromStop;

  HRESULT Conduct(std::unique_ptr<Run> run, Variable* result);
  void Keep(std::unique_ptr<Run>& run);
  bool Drive(Run& run);
  void Advance(Run& run);
  void CrossIntoProcedure(Run& run);
  void Locate(Run& run);
  bool IsWatched(const Run& run) const;
  bool Watch(Run& run, bool resuming);
  bool Tell(Run& run, const Instruction& in, bool resuming);
  Polling PollingOfFastLoop() const;
  bool IsPolled() const;
  void PollYield(Run& run);
  void EndWith(HRESULT status);
  void RaiseIllegalInstruction();
  bool HandleError(Run& run);
  int StatementAfter(int ip) const;
  void TrimFrames() noexcept;

  // --- Instructions (instructions.cpp). An int result is the instruction to go on with.

  int RunInstruction(Run& run, const Step& step);
  int ResumeAfterError(Run& run, const Instruction& in);
  bool ForEachStep(Run& run, Variable& variable, const Variable& collection);
  void RepeatForEach(Run& run, int headIp);

  // --- Calls (calls.cpp)

  static size_t MaxLevels(const Run& run);
  int DoCallFunc(Run& run, const Step& call);
  void CallNative(ProcedureDesc& desc, const Variable& object, Arguments args, ArgumentNames names);
  int FinishCall(Run& run, const Step& call, Variable& value);
  bool HasLevelRoom(const Run& run, const Routine* routine);
  int EnterProcedure(Run& run, Routine& routine, Arguments args, const Step* call);
  int LeaveProcedure(Run& run);
  int EnterGoSub(Run& run, const Step& step, int target);
  int LeaveGoSub(Run& run);

  int IndexOf(const Step& step) const { return &step - m_linked.steps.data(); }

  Context& m_ctx;
  const std::span<const Instruction> m_code;
  LinkedCode m_linked;
  Variable& m_callValue;  // value slot 0

  int m_nEntries = 0;
  Run* m_pRunning = nullptr;  // the innermost

  // A stop inside a nested run stops the runs around it as well; the innermost comes first.
  std::vector<std::unique_ptr<Run>> m_stopped;

  HRESULT m_endingStatus = S_OK;  // a failure that no On Error may take
  size_t m_nExtraCells = 0;       // in frames made since the last trim
  int m_nIp = -1;
};

}  // namespace talmic
