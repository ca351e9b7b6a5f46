// The call engine: opening and closing levels, binding arguments, and handing other calls on.

#include <algorithm>
#include <vector>

#include "core/context.h"
#include "core/vm/argument_cells.h"
#include "core/vm/executor.h"
#include "platform/scope.h"
#include "platform/text.h"

namespace talmic {
namespace {

// Levels take no machine stack; these limits are what makes endless recursion an error.
constexpr size_t kMaxLevels = 20000;
constexpr size_t kMaxLevelsWhenDebugging = 20;
constexpr size_t kMaxFrameCells = 1024 * 1024;

// The arguments in the order of the parameters, with null for one that was left out.
std::vector<Variable*> ArrangeByName(Context& ctx, const ProcedureDesc& desc, Arguments args,
                                     ArgumentNames names) {
  const size_t positional = args.size() - names.size();
  std::vector<Variable*> arranged(args.begin(), args.begin() + positional);

  for (size_t i = 0; i < names.size(); ++i) {
    const auto parameter = std::ranges::find_if(
        desc.params, [&](const Parameter& p) { return EqualsNoCase(p.name, names[i]); });
    const size_t place = parameter - desc.params.begin();
    if (parameter == desc.params.end()) {
      ctx.RaiseError(DISP_E_UNKNOWNNAME, names[i]);
      return {};
    }
    if (place >= arranged.size()) arranged.resize(place + 1);
    if (std::exchange(arranged[place], args[positional + i])) {
      ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
    }
  }

  for (int i = 0; i < desc.nFirstOptional && !ctx.Failed(); ++i) {
    const bool given = i < std::ssize(arranged) && arranged[i];
    if (!given) ctx.RaiseRuntimeError(RuntimeError::ArgumentNotOptional);
  }
  return arranged;
}

bool CanStandFor(const Variable& parameter, const Variable& argument) {
  const VARTYPE wanted = parameter.GetType();
  const VARTYPE given = argument.StoredType();
  if (wanted == VT_VARIANT) return given != VT_USERDEFINED;
  if (parameter.GetRecordType() != argument.GetRecordType()) return false;
  return given == wanted || ((wanted & VT_ARRAY) && argument.GetCurrentType() == wanted);
}

void BindProcedureArgument(Context& ctx, Variable& parameter, bool byVal, Variable* argument) {
  parameter.Clear();
  if (!argument) {
    if (parameter.GetType() == VT_VARIANT) parameter.Assign(ctx, Value::Missing());
  } else if (byVal || argument->HoldsOwnValue()) {
    parameter.Assign(ctx, argument->Read());
  } else if (CanStandFor(parameter, *argument)) {
    parameter.BindAlias(*argument);
  } else {
    ctx.RaiseRuntimeError(RuntimeError::ByRefTypeMismatch);
  }
}

}  // namespace

size_t Executor::MaxLevels(const Run& run) {
  return run.mode == StepMode::Plain ? kMaxLevels : kMaxLevelsWhenDebugging;
}

int Executor::DoCallFunc(Run& run, const Step& call) {
  const ArgumentList& list = *call.pArguments;
  ProcedureDesc& desc = *list.pCallee;
  Variable* const frame = run.Top().pFrame;
  const ArgumentCells cells(list, frame);
  Arguments args = cells;

  std::vector<Variable*> arranged;
  if (!list.names.empty() && desc.kind != ProcedureKind::Member) {
    args = arranged = ArrangeByName(m_ctx, desc, args, list.names);
    if (m_ctx.Failed()) return run.ip;
  }

  if (!list.pRoutine) {
    CallNative(desc, call.a.In(frame).Resolve(), args, list.names);
    return FinishCall(run, call, m_callValue);
  }
  if (args.size() > desc.params.size() || std::ssize(args) < desc.nFirstOptional) {
    m_ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
    return run.ip;
  }
  return EnterProcedure(run, *list.pRoutine, args, &call);
}

// Anything but a script procedure. The value is left in slot 0.
void Executor::CallNative(ProcedureDesc& desc, const Variable& object, Arguments args,
                          ArgumentNames names) {
  m_callValue.Clear();
  switch (desc.kind) {
    case ProcedureKind::Builtin: {
      BuiltinCall call{m_ctx, args, m_callValue};
      return desc.pfnHandler(call);
    }
    case ProcedureKind::Library:
    case ProcedureKind::Host:
      return CallDeclared(m_ctx, desc, args, m_callValue);
    case ProcedureKind::Member:
      if (&object != &m_callValue) return CallMember(m_ctx, desc, object, args, names, m_callValue);
      m_ctx.RaiseRuntimeError(RuntimeError::ObjectNotSet);
      return;
    case ProcedureKind::Undefined:
      return CallUndefined(m_ctx, desc, args, m_callValue);
    default:
      m_ctx.RaiseError(E_FAIL, desc.name.c_str());
  }
}

// Hands the value to the move that follows the call, or drops it.
int Executor::FinishCall(Run& run, const Step& call, Variable& value) {
  if (call.bTakesValue && !m_ctx.Failed()) {
    call.c.In(run.Top().pFrame).Resolve().Take(m_ctx, value);
  } else {
    value.Clear();
  }
  return IndexOf(call) + 1 + call.bTakesValue;
}

bool Executor::HasLevelRoom(const Run& run, const Routine* routine) {
  const size_t newCells = routine && !routine->SpareFrame() ? routine->FrameSize() : 0;
  if (run.levels.size() >= MaxLevels(run) || m_nExtraCells + newCells > kMaxFrameCells) {
    m_ctx.RaiseRuntimeError(RuntimeError::OutOfStackSpace);
    return false;
  }
  m_nExtraCells += newCells;
  return true;
}

int Executor::EnterProcedure(Run& run, Routine& routine, Arguments args, const Step* call) {
  const ProcedureDesc& desc = routine.Desc();
  if (!routine.IsSound() || desc.nEntry < 0 || desc.nEntry > std::ssize(m_code)) {
    RaiseIllegalInstruction();
    return run.ip;
  }
  if (!HasLevelRoom(run, &routine)) return run.ip;

  Variable* frame = routine.Acquire(m_ctx);
  const OnExit releaseUnused([&] {
    if (frame) routine.Release(frame);
  });
  for (size_t i = 0; i < desc.params.size(); ++i) {
    const Routine::ParameterCell& parameter = routine.ParameterCells()[i];
    BindProcedureArgument(m_ctx, frame[parameter.nCell], parameter.bByVal,
                          i < args.size() ? args[i] : nullptr);
    if (m_ctx.Failed()) return run.ip;
  }

  run.levels.push_back({.pRoutine = &routine,
                        .pFrame = frame,
                        .pOpener = call,
                        .bStepping = run.mode == StepMode::Into});
  frame = nullptr;
  return desc.nEntry;
}

// Ends the procedure, or the module's code, with any GoSub that is open in it.
int Executor::LeaveProcedure(Run& run) {
  while (run.Top().bGoSub) run.levels.pop_back();
  const Level level = run.Top();
  run.stopLine = {};

  if (level.pFrame) run.result.Take(m_ctx, level.pFrame[Routine::kResultCell]);
  run.Unwind(run.levels.size() - 1);
  if (run.IsOver()) return run.ip;

  // From here on, whatever fails is the call's failure.
  run.ip = IndexOf(*level.pOpener);
  Locate(run);
  return FinishCall(run, *level.pOpener, run.result);
}

int Executor::EnterGoSub(Run& run, const Step& step, int target) {
  if (!HasLevelRoom(run, nullptr)) return run.ip;
  Level body = run.Top();
  body.pOpener = &step;
  body.bGoSub = true;
  run.levels.push_back(body);
  return target;
}

int Executor::LeaveGoSub(Run& run) {
  const Level level = run.Top();
  if (!level.bGoSub) {
    // The level ends all the same: only a caller's On Error can take this error.
    run.Top().nOnErrorTarget = Level::kNoHandler;
    m_ctx.bOnErrorArmed = false;
    m_ctx.RaiseRuntimeError(RuntimeError::ReturnWithoutGoSub);
    return run.ip;
  }
  run.levels.pop_back();
  Level& procedure = run.Top();
  procedure.nOnErrorTarget = level.nOnErrorTarget;
  procedure.nActiveHandler = level.nActiveHandler;
  procedure.nErrorIp = level.nErrorIp;
  run.stopLine = {};
  return IndexOf(*level.pOpener) + 1;
}

}  // namespace talmic
