// What each instruction does, for operands of any kind. This is the definition; the fast loop only
// gets to the same results sooner.

#include <algorithm>

#include "core/context.h"
#include "core/values/array.h"
#include "core/vm/argument_cells.h"
#include "core/vm/elements.h"
#include "core/vm/executor.h"
#include "core/vm/operators.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// Searches from the newest loop down and stops at the first one of another frame, so a recursive
// call does not find its caller's loop with the same head. Null when the running frame has no open
// loop at `headIp`.
OpenLoop* FindLoop(Run& run, int headIp) {
  const Variable* frame = run.Top().pFrame;
  for (auto loop = run.loops.rbegin(); loop != run.loops.rend() && loop->pFrame == frame; ++loop) {
    if (loop->nHeadIp == headIp) return &*loop;
  }
  return nullptr;
}

void CloseLoop(Run& run, int headIp) {
  if (OpenLoop* loop = FindLoop(run, headIp)) {
    run.loops.erase(run.loops.begin() + (loop - run.loops.data()));
  }
}

CComPtr2<IEnumVARIANT> EnumeratorOf(Context& ctx, CComPtr2<IDispatch> collection) {
  if (!collection) {
    ctx.RaiseRuntimeError(RuntimeError::ObjectNotSet);
    return {};
  }
  DISPPARAMS none{};
  OwnedVariant result;
  const HRESULT hr =
      collection->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_SYSTEM_DEFAULT,
                         DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
  // Either kind of object pointer can be read as punkVal, since IDispatch derives from IUnknown. A
  // failed call, a result that is no object and an object that cannot enumerate all end in
  // NotACollection.
  const bool isObject = SUCCEEDED(hr) && (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH);
  auto enumerator = QueryAs<IEnumVARIANT>(isObject ? result.punkVal : nullptr);
  if (!enumerator) ctx.RaiseRuntimeError(RuntimeError::NotACollection);
  return enumerator;
}

void BeginLoop(Context& ctx, Run& run, const Variable& collection) {
  // The last run of this loop may have been left without reaching its end. Closing it first keeps
  // one entry for each head and frame, which FindLoop counts on.
  CloseLoop(run, run.ip);
  const Value value = collection.Read();
  CComPtr2<IEnumVARIANT> enumerator;
  if (value.type == VT_DISPATCH) {
    enumerator = EnumeratorOf(ctx, value.pdispVal);
  } else if (!value.IsArray()) {
    ctx.RaiseRuntimeError(RuntimeError::ObjectRequired);
  } else if (!value.parray) {
    ctx.RaiseRuntimeError(RuntimeError::SubscriptOutOfRange);
  }
  if (ctx.Failed()) return;
  // For an array the enumerator stays null, which is how FetchNext knows to go by index.
  run.loops.push_back(
      {.pFrame = run.Top().pFrame, .nHeadIp = run.ip, .pEnumerator = std::move(enumerator)});
}

// Gives the loop variable the next element; false when there is none.
bool FetchNext(Context& ctx, OpenLoop& loop, const Variable& collection, Variable& variable) {
  if (loop.pEnumerator) {
    OwnedVariant element;
    ULONG fetched = 0;
    if (loop.pEnumerator->Next(1, &element, &fetched) != S_OK) return false;
    variable.FromVariant(ctx, element);
    return true;
  }
  // The count is taken anew for each element, so an array that shrinks during the loop ends it at
  // its present size.
  if (loop.nNextElement >= ElementCount(collection.GetArray())) return false;
  GetElementByIndex(ctx, collection, loop.nNextElement++, variable);
  return true;
}

}  // namespace

// Returns the index of the instruction to run next and leaves an error in m_ctx. It goes by the
// opcode of the step, not of the instruction, so damage found in linking ends in the default case.
int Executor::RunInstruction(Run& run, const Step& step) {
  // Must come before m_code is indexed: the steps have one entry more than the code.
  if (run.ip == std::ssize(m_code)) return LeaveProcedure(run);

  const Instruction& in = m_code[run.ip];
  const int next = run.ip + 1;
  Variable* const frame = run.Top().pFrame;
  Variable& a = step.a.In(frame).Resolve();
  Variable& b = step.b.In(frame).Resolve();
  Variable& c = step.c.In(frame).Resolve();

  switch (step.op) {
    case OP_MOVE:
      c.Assign(m_ctx, a.Read());
      return next;
    case OP_CLEAR:
      if (a.GetType() != VT_USERDEFINED) a.Clear();
      return next;
    case OP_LOAD_ELEMENT:
      LoadElement(m_ctx, a, ArgumentCells(*step.pArguments, frame), c, step.bBindsElement);
      return next;
    case OP_STORE_ELEMENT:
      StoreElement(m_ctx, a, ArgumentCells(*step.pArguments, frame), c);
      return next;
    case OP_NEG:
    case OP_NOT:
      EvalUnary(m_ctx, step.op, a, c);
      return next;

    case OP_LOOP_IF_FALSE:
      // The linker resolves no operand for such a loop, so `a` is a mere placeholder and must not
      // be tested.
      if (in.a == kNoOperand) return next;
      [[fallthrough]];
    case OP_JUMP_IF_FALSE:
      return a.ToLong(m_ctx) ? next : in.c;
    case OP_CASE_JUMP:
      return Holds(m_ctx, OP_EQ, a, b) ? next : in.c;
    case OP_JUMP_OUT:
      // The jump passes by the loop's end, so its entry and enumerator are let go here.
      CloseLoop(run, in.a);
      return in.c;
    case OP_JUMP:
    case OP_LOOP_JUMP:
      return in.c;

    case OP_FOR_TEST:
      // The linker has checked that in.c is the loop's end. With the head at 10 and the end at 20,
      // the loop is left for 21.
      return PassesLimit(m_ctx, a, b, true) ? in.c + 1 : next;
    case OP_FOR_TEST_SIGNED: {
      const bool upward = IsPositive(m_ctx, c);
      return !m_ctx.Failed() && PassesLimit(m_ctx, a, b, upward) ? in.c + 1 : next;
    }
    case OP_FOR_EACH:
      // The instruction after the head is the move that names the loop variable. ForEachStep has
      // already filled that variable, so with the head at 10 the body starts at 12.
      return ForEachStep(run, a, b) ? next + 1 : in.c + 1;
    case OP_NEXT:
      if (m_code[in.c].op == OP_FOR_EACH) {
        RepeatForEach(run, in.c);
      } else {
        Increment(m_ctx, a);
      }
      return in.c;
    case OP_NEXT_STEP:
      AddStep(m_ctx, a, c);
      return in.c;

    case OP_PUSH:
    case OP_PUSH_NAMED:
      return next;
    case OP_CALL:
      return DoCallFunc(run, step);
    case OP_GOSUB:
      return EnterGoSub(run, step, in.c);
    case OP_RETURN:
      return in.a == 0 ? LeaveGoSub(run) : LeaveProcedure(run);
    case OP_END:
      m_ctx.SetStatus(S_SCRIPT_END);
      return next;

    case OP_ON_ERROR: {
      Level& level = run.Top();
      level.nOnErrorTarget = in.c == kNoOperand ? Level::kResumeNext : in.c;
      // Noted only inside an active handler, so that ResumeAfterError keeps this target instead of
      // arming the handler again.
      level.bHandlerChoseTarget |= level.nActiveHandler != Level::kNoHandler;
      return next;
    }
    case OP_RESUME_NEXT:
      return ResumeAfterError(run, in);

    default:
      if (step.op == kIllegalOpcode) {
        RaiseIllegalInstruction();
      } else {
        EvalBinary(m_ctx, step.op, a, b, c);
      }
      return next;
  }
}

// Leaves the active handler, which is armed again unless it said what is to take the next error.
int Executor::ResumeAfterError(Run& run, const Instruction& in) {
  Level& level = run.Top();
  if (level.nActiveHandler == Level::kNoHandler) {
    m_ctx.RaiseRuntimeError(RuntimeError::ResumeWithoutError);
    return run.ip;
  }
  const int handler = std::exchange(level.nActiveHandler, Level::kNoHandler);
  // With the handler at 40 active, the target becomes 40 again; if the handler itself ran an On
  // Error for 60, it stays 60. Both exchanges also reset their fields for the next error.
  if (!std::exchange(level.bHandlerChoseTarget, false)) level.nOnErrorTarget = handler;
  return in.c == kNoOperand ? StatementAfter(level.nErrorIp) : in.c;
}

// True when the loop's body is to run once more.
bool Executor::ForEachStep(Run& run, Variable& variable, const Variable& collection) {
  OpenLoop* loop = FindLoop(run, run.ip);
  // Only RepeatForEach sets bRepeating. Reaching the head in any other way, as by a jump, starts
  // the loop afresh, even if an entry is still open.
  if (!loop || !std::exchange(loop->bRepeating, false)) {
    BeginLoop(m_ctx, run, collection);
    if (m_ctx.Failed()) return false;
    // BeginLoop may have erased the old entry and moved the others, so the pointer is taken again.
    loop = &run.loops.back();
  }
  // FetchNext is true even when the variable refused the element, hence the second test.
  const bool goesOn = FetchNext(m_ctx, *loop, collection, variable) && !m_ctx.Failed();
  if (!goesOn) CloseLoop(run, run.ip);
  return goesOn;
}

void Executor::RepeatForEach(Run& run, int headIp) {
  // No entry is open when a jump led into the body past the head.
  if (OpenLoop* loop = FindLoop(run, headIp)) {
    loop->bRepeating = true;
  } else {
    m_ctx.RaiseRuntimeError(RuntimeError::ForNotInitialized);
  }
}

}  // namespace talmic
