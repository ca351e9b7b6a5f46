#include "core/vm/executor.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "core/context.h"
#include "platform/scope.h"
#include "platform/stack.h"

namespace talmic {
namespace {

// An error handler runs without the yield callback, unless it loops on and on: one that is left by
// GoTo stays active, and the host must still be able to end the script.
constexpr unsigned kMaxSkippedYields = 10000;

// Frames are kept from run to run up to this many cells.
constexpr size_t kKeptCells = 4096;

// The heads of loops, whose c is the step that closes them.
bool IsLoopHead(uint16_t op) {
  return op == OP_FOR_TEST || op == OP_FOR_TEST_SIGNED || op == OP_FOR_EACH;
}

bool IsStepping(StepMode mode) { return mode == StepMode::Over || mode == StepMode::Into; }

// The level whose On Error takes an error in the top one, or null. A GoSub holds its procedure's
// handling, so an error that leaves a GoSub takes the procedure with it.
Level* FindHandlingLevel(Run& run) {
  bool leavingGoSub = false;
  for (auto level = run.levels.rbegin(); level != run.levels.rend(); ++level) {
    if (!leavingGoSub && level->nOnErrorTarget != Level::kNoHandler) return &*level;
    leavingGoSub = level->bGoSub;
  }
  return nullptr;
}

// The host's variables may be gone by the time a stopped call goes on, so it keeps copies.
void DetachArguments(Context& ctx, Run& run) {
  for (Variable& argument : run.arguments) {
    if (!argument.IsBound()) continue;
    Variable copy;
    copy.SetType(argument.GetType(), 0, argument.GetRecordType());
    copy.Assign(ctx, argument.Read());
    argument.SetType(copy.GetType(), 0, copy.GetRecordType());
    argument.Take(ctx, copy);
  }
}

}  // namespace

void Run::Unwind(size_t depth) noexcept {
  while (levels.size() > depth) {
    const Level level = levels.back();
    levels.pop_back();
    if (level.bGoSub) continue;
    while (!loops.empty() && loops.back().pFrame == level.pFrame) loops.pop_back();
    if (level.pRoutine) level.pRoutine->Release(level.pFrame);
  }
}

Executor::Executor(Context& ctx, std::span<const Instruction> code)
    : m_ctx(ctx),
      m_code(code),
      m_linked(ctx, code),
      m_callValue(ctx.store[VariableStore::kResultSlot]) {}

Executor::~Executor() { ForgetStop(); }

// The span of one call from outside. Even releasing an object can bring the host back in, so the
// code stays as it is and no frame is freed until the outermost span ends.
class Executor::Entry {
 public:
  explicit Entry(Executor& executor) : m_executor(executor) {
    if (executor.m_nEntries++ == 0) executor.m_ctx.interruption.SetRunning(true);
  }
  Entry(const Entry&) = delete;
  ~Entry() {
    if (--m_executor.m_nEntries > 0) return;
    m_executor.m_ctx.interruption.SetRunning(false);
    m_executor.m_endingStatus = S_OK;
    if (!m_executor.StoppedRun()) m_executor.TrimFrames();
  }

 private:
  Executor& m_executor;
};

void Executor::ForgetStop() noexcept {
  const Entry entry(*this);
  const auto stopped = std::exchange(m_stopped, {});
}

HRESULT Executor::Start(StepMode mode) {
  const Entry entry(*this);
  auto run = std::make_unique<Run>();
  run->mode = mode;
  run->levels.push_back({.bStepping = IsStepping(mode)});
  return Conduct(std::move(run), nullptr);
}

HRESULT Executor::Resume(StepMode mode) {
  const Entry entry(*this);
  auto runs = std::exchange(m_stopped, {});
  runs.front()->bResuming = true;

  for (auto run = runs.begin(); run != runs.end(); ++run) {
    (*run)->mode = mode;
    (*run)->bYieldDue = true;
    for (Level& level : (*run)->levels) level.bStepping = IsStepping(mode);

    // The runs up to the first one apart wait for this one to end; those past it do not.
    const auto apart = std::find_if(run, runs.end(), [](const auto& next) { return next->bApart; });
    const auto independent = apart == runs.end() ? apart : apart + 1;
    const HRESULT outcome = Conduct(std::move(*run), nullptr);
    if (outcome == S_OK) continue;
    std::move(StoppedRun() ? run + 1 : independent, runs.end(), std::back_inserter(m_stopped));
    return outcome;
  }
  return S_OK;
}

// A call that the host makes while a run is stopped runs as if none were. Should it stop as well,
// it is resumed first, and the stopped run after it.
class Executor::ApartFromStop {
 public:
  ApartFromStop(Executor& executor, Run& call)
      : m_executor(executor),
        m_paused(executor.m_nEntries == 1 ? std::exchange(executor.m_stopped, {})
                                          : decltype(m_paused){}) {
    call.bApart = !m_paused.empty();
  }
  ApartFromStop(const ApartFromStop&) = delete;
  ~ApartFromStop() {
    if (m_paused.empty()) return;
    auto& stopped = m_executor.m_stopped;
    if (!stopped.empty()) stopped.back()->bApart = true;
    m_paused.front()->bResuming = true;  // its breakpoint is not met again
    std::move(m_paused.begin(), m_paused.end(), std::back_inserter(stopped));
  }

 private:
  Executor& m_executor;
  std::vector<std::unique_ptr<Run>> m_paused;
};

HRESULT Executor::Call(std::unique_ptr<Run> call, ProcedureDesc& desc, Arguments args,
                       Variable& result) {
  const Entry entry(*this);
  auto run = std::move(call);  // so that it ends within the entry
  const ApartFromStop apart(*this, *run);
  if (!HasStackRoom()) return m_ctx.RaiseRuntimeError(RuntimeError::OutOfStackSpace);
  const ScopedValue unarmed(m_ctx.bOnErrorArmed, false);

  if (Routine* routine = m_linked.RoutineOf(desc)) {
    run->ip = EnterProcedure(*run, *routine, args, nullptr);
    return m_ctx.Failed() ? m_ctx.Status() : Conduct(std::move(run), &result);
  }

  run->pOuter = m_pRunning;
  const ScopedValue running(m_pRunning, run.get());
  const bool hasObject = desc.nObjectSlot > 0 && desc.nObjectSlot < m_ctx.store.Count();
  CallNative(desc, hasObject ? CellOf(desc.nObjectSlot) : m_callValue, args, {});
  result.Take(m_ctx, m_callValue);
  return m_ctx.Status();
}

// Drives a run until it is over or stops, and then ends or keeps it.
HRESULT Executor::Conduct(std::unique_ptr<Run> run, Variable* result) {
  run->pOuter = m_pRunning;
  const ScopedValue running(m_pRunning, run.get());
  const ScopedValue armed(m_ctx.bOnErrorArmed, false);
  const bool stops = Drive(*run);
  const HRESULT outcome = m_ctx.Status();

  m_ctx.SetStatus(S_OK);
  if (stops) {
    Keep(run);
  } else {
    run->Unwind(0);
    if (result && outcome == S_OK) result->Take(m_ctx, run->result);
  }
  m_ctx.SetStatus(outcome);
  return outcome;
}

// Makes the run the stopped one, or the next in line if it was stopped from within.
void Executor::Keep(std::unique_ptr<Run>& run) {
  if (!run->bArgumentsOutliveCall) DetachArguments(m_ctx, *run);
  if (!std::exchange(run->bStoppedFromWithin, false)) ForgetStop();
  m_stopped.push_back(std::move(run));

  Run& kept = *m_stopped.back();
  kept.pOuter = nullptr;
  kept.stopLine = {};
  Run& innermost = *StoppedRun();
  if (innermost.ip == std::ssize(m_code)) return;
  innermost.stopLine = m_ctx.program.PositionOf(innermost.ip);
  m_nIp = innermost.ip;
}

// True when the run stops and can be resumed. The Context's status tells why it ended or stopped.
bool Executor::Drive(Run& run) {
  if (!HasStackRoom()) {
    m_ctx.RaiseRuntimeError(RuntimeError::OutOfStackSpace);
    return false;
  }
  m_ctx.nErrorAction = TAL_ACTION_CONTINUE;

  while (!run.IsOver()) {
    try {
      Advance(run);
    } catch (const std::bad_alloc&) {
      m_ctx.RaiseRuntimeError(RuntimeError::OutOfMemory);
    } catch (...) {
      const ArgumentList* call = m_linked.steps[run.ip].pArguments;
      m_ctx.RaiseError(E_FAIL, call && call->pCallee ? call->pCallee->name.c_str() : nullptr);
    }
    if (run.IsOver()) break;

    const HRESULT status = m_ctx.Status();
    if (std::exchange(m_ctx.nErrorAction, TAL_ACTION_CONTINUE) == TAL_ACTION_DEBUG) {
      m_ctx.SetStatus(S_SCRIPT_PAUSED);
      return true;
    }
    if (status == S_OK) continue;
    if (status == m_endingStatus) return false;
    if (status == S_SCRIPT_PAUSED) return true;
    if (SUCCEEDED(status)) return false;

    // A debugger gets to look at the place of an error.
    if (!HandleError(run)) return run.mode != StepMode::Plain && !run.pOuter && !run.bApart;
  }
  return false;
}

bool Executor::IsWatched(const Run& run) const {
  return IsStepping(run.mode) || m_ctx.program.HasBreakpoints() || m_ctx.program.Observer();
}

// Stops the run in front of a breakpoint, or leaves it to Tell where a debugger hears of each
// instruction or steps. True when one was told, which may have run code that moved the position
// that the Context knows.
[[gnu::always_inline]] inline bool Executor::Watch(Run& run, bool resuming) {
  if (run.ip == std::ssize(m_code)) return false;
  const Instruction& in = m_code[run.ip];
  if (m_ctx.program.Observer() || run.Top().bStepping) return Tell(run, in, resuming);
  if (in.breakpoint && !resuming) m_ctx.SetStatus(S_SCRIPT_PAUSED);
  return false;
}

// Runs instructions until the run is over or something needs attention. An instruction that fails
// stays the current one.
void Executor::Advance(Run& run) {
  const auto needsAttention = [&] {
    return m_ctx.Status() != S_OK || m_ctx.nErrorAction == TAL_ACTION_DEBUG;
  };

  do {
    if (m_linked.steps[run.ip].pRoutine != run.Top().pRoutine && run.ip < std::ssize(m_code)) {
      CrossIntoProcedure(run);
      continue;
    }
    if (std::exchange(run.bYieldDue, false) && IsPolled()) {
      PollYield(run);
      if (needsAttention()) return;
    }

    const bool resuming = std::exchange(run.bResuming, false);
    bool located = false;
    if (IsWatched(run)) {
      Locate(run);
      located = !Watch(run, resuming);
      if (needsAttention()) return;
    } else if (const Step& step = m_linked.steps[run.ip]; step.shortcut != Shortcut::None) {
      run.ip =
          IndexOf(*RunFast(run, &step, MaxLevels(run), PollingOfFastLoop(), m_ctx.builtinState));
      if (run.bYieldDue) continue;
    }

    if (!located) Locate(run);
    const size_t depth = run.levels.size();
    const int next = RunInstruction(run, m_linked.steps[run.ip]);
    if (m_ctx.Failed()) return;
    run.bYieldDue = run.levels.size() == depth ? next <= run.ip : run.levels.size() > depth;
    run.bStoppedFromWithin = m_ctx.Status() == S_SCRIPT_PAUSED;
    run.ip = next;
    // The instruction may have called out while another thread asked for the end.
    if (const HRESULT reason = m_ctx.interruption.Reason(); reason != S_OK) EndWith(reason);
  } while (!run.IsOver() && !needsAttention());
}

// Module-level code that runs into a procedure becomes a call of it: that is how a script that
// begins with a procedure starts. Nothing else may cross a procedure's bounds.
void Executor::CrossIntoProcedure(Run& run) {
  Locate(run);
  Routine* routine = m_linked.steps[run.ip].pRoutine;
  const bool fromModule = run.levels.size() == 1 && !run.Top().pRoutine;
  if (!fromModule || routine->Desc().nEntry != run.ip) return RaiseIllegalInstruction();

  EnterProcedure(run, *routine, {}, nullptr);
  if (m_ctx.Failed()) return EndWith(m_ctx.Status());
  run.Top().bStepping = run.levels.front().bStepping;
  run.levels.erase(run.levels.begin());
  run.loops.clear();
}

// Makes the run's position known to whatever may raise an error or ask the host.
void Executor::Locate(Run& run) {
  m_ctx.bOnErrorArmed = run.Top().nOnErrorTarget != Level::kNoHandler;
  if (run.ip == std::ssize(m_code)) return;
  m_nIp = run.ip;
  m_ctx.nLine = m_code[run.ip].line;
  m_ctx.nCurrentPiece = m_ctx.program.PositionOf(run.ip).piece;
}

bool Executor::Tell(Run& run, const Instruction& in, bool resuming) {
  const SourcePosition position = m_ctx.program.PositionOf(run.ip);
  bool atBreakpoint = in.breakpoint && !resuming;
  InstructionObserver* const observer = m_ctx.program.Observer();
  if (observer) {
    atBreakpoint = false;
    const HRESULT answer = observer->OnInstruction(position, in.breakpoint);
    if (FAILED(answer)) {
      EndWith(answer);
      return true;
    }
  }
  const bool atNewLine = in.line != 0 && position != run.stopLine && in.op != OP_CLEAR;
  if (atBreakpoint || (run.Top().bStepping && atNewLine)) m_ctx.SetStatus(S_SCRIPT_PAUSED);
  return observer != nullptr;
}

Polling Executor::PollingOfFastLoop() const {
  if (m_ctx.pfnYield) return Polling::Yields;
  return m_ctx.bInterruptible ? Polling::Interrupts : Polling::None;
}

bool Executor::IsPolled() const {
  return m_ctx.pfnYield || (m_ctx.bInterruptible && Interruption::AnyRequested());
}

// An interruption ends even an error handler that the callback would not be asked in.
void Executor::PollYield(Run& run) {
  if (const HRESULT reason = m_ctx.interruption.Reason(); reason != S_OK) return EndWith(reason);
  if (!m_ctx.pfnYield) return;
  const bool inHandler = run.Top().nActiveHandler != Level::kNoHandler;
  if (!inHandler) run.nSkippedYields = 0;
  if (inHandler && run.nSkippedYields < kMaxSkippedYields) {
    ++run.nSkippedYields;
    return;
  }
  Locate(run);
  if (const HRESULT answer = m_ctx.pfnYield(&m_ctx)) EndWith(answer);
}

// Ends this run and the ones around it, whatever their On Error says.
void Executor::EndWith(HRESULT status) {
  m_endingStatus = status;
  m_ctx.SetStatus(status);
}

void Executor::RaiseIllegalInstruction() {
  m_ctx.bOnErrorArmed = false;
  EndWith(m_ctx.RaiseError(E_SCRIPT_ILLEGAL_INSTRUCTION));
}

bool Executor::HandleError(Run& run) {
  const Level* handling = FindHandlingLevel(run);
  if (!handling) return false;

  m_ctx.SetStatus(S_OK);
  const size_t depth = handling - run.levels.data() + 1;
  const int failed = depth == run.levels.size() ? run.ip : IndexOf(*run.levels[depth].pOpener);
  run.Unwind(depth);

  Level& level = run.Top();
  if (level.nOnErrorTarget == Level::kResumeNext) {
    run.ip = StatementAfter(failed);
  } else {
    level.nErrorIp = failed;
    level.bHandlerChoseTarget = false;
    run.ip = level.nActiveHandler = std::exchange(level.nOnErrorTarget, Level::kNoHandler);
  }
  run.bYieldDue = run.ip <= failed;
  return true;
}

// Where the script goes on after an instruction failed: at the next line, or behind a loop whose
// head failed, as a For Each that has no element for its body, or a For that cannot count.
int Executor::StatementAfter(int ip) const {
  if (ip < std::ssize(m_code) && IsLoopHead(m_linked.steps[ip].op)) return m_code[ip].c + 1;
  const Program& program = m_ctx.program;
  int next = ip;
  while (next < std::ssize(m_code) && program.PositionOf(next) == program.PositionOf(ip)) ++next;
  return next;
}

void Executor::TrimFrames() noexcept {
  if (m_nExtraCells <= kKeptCells) return;
  for (auto& [desc, routine] : m_linked.routines) routine.Trim();
  m_nExtraCells = 0;
}

Variable& Executor::CellOf(int slot) {
  for (Run* run = m_pRunning ? m_pRunning : StoppedRun(); run; run = run->pOuter) {
    for (auto level = run->levels.rbegin(); level != run->levels.rend(); ++level) {
      const int cell = level->pRoutine ? level->pRoutine->CellOf(slot) : Routine::kNoCell;
      if (cell != Routine::kNoCell) return level->pFrame[cell].Resolve();
    }
  }
  return m_ctx.store[slot];
}

// A run that goes on, in whatever mode, sees the globals by their names, as the script does at
// module level; only a stop shows the debugger where it stands.
Variable* Executor::FindLocal(int symbol) {
  Run* run = StoppedRun();
  if (IsRunning() || !run || run->IsOver() || !run->Top().pRoutine) return nullptr;

  const ProcedureDesc& desc = run->Top().pRoutine->Desc();
  const int first = desc.nFirstStatic > 0 ? desc.nFirstStatic : std::max(desc.nFirstLocal, 0);
  const int end = std::min<int64_t>(int64_t{desc.nFirstLocal} + desc.nLocals, m_ctx.store.Count());
  for (int slot = first; slot < end; ++slot) {
    const Variable& cell = m_ctx.store[slot];
    if (cell.nSymbol == symbol && !cell.FieldOwner() && !cell.GetProcedure()) return &CellOf(slot);
  }
  return nullptr;
}

}  // namespace talmic
