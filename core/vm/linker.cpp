/*
 * Turns instructions into steps that hold the places of their operands. LinkedCode first gathers
 * in SlotUses how the program uses its slots, then lets Linker fill the steps, and last has
 * PlanShortcuts add the fast loop's part. Linker goes through the code once, in order: pushes pile
 * up until a call or an element access takes them through Gather. Procedures are placed before
 * that, because Resolve must know whose frame a slot belongs to. A failed check does not stop the
 * pass; it only makes that one step illegal.
 */
#include "core/vm/linker.h"

#include <algorithm>

#include "core/context.h"

namespace talmic {
namespace {

// Goes by the order of the opcodes: a new one at or above OP_ADD counts as numeric for SlotUses
// unless it is excluded here.
bool IsNumericOperator(uint16_t op) {
  return op >= OP_ADD && op != OP_LOAD_ELEMENT && op != OP_CONCAT;
}

// Whether the instruction calls a script Function of a number type.
bool GivesNumber(const VariableStore& store, const Instruction& call) {
  // SlotUses runs before the linker has checked anything, so the slot may still be out of range.
  if (call.op != OP_CALL || call.a >= store.Count()) return false;
  const ProcedureDesc* callee = store[call.a].GetProcedure();
  if (!callee || callee->kind != ProcedureKind::Script) return false;
  return Routine::IsNumberType(callee->GetReturnType());
}

// Links one instruction after the other. Whatever is wrong with one makes its step illegal.
class Linker {
 public:
  Linker(Context& ctx, std::span<const Instruction> code, LinkedCode& linked)
      : m_ctx(ctx), m_store(ctx.store), m_code(code), m_linked(linked), m_steps(linked.steps) {}

  void Link(const SlotUses& uses) {
    // Operands that an instruction does not use stay on this cell. RunInstruction forms references
    // to a, b and c for every step, so none may be left without a cell.
    const Operand anyCell = Operand::Shared(m_store[VariableStore::kResultSlot]);
    m_steps.assign(m_code.size() + 1, {.a = anyCell, .b = anyCell, .d = anyCell, .c = anyCell});
    m_steps.back().op = OP_RETURN;
    PlaceRoutines(uses);

    for (m_ip = 0; m_ip < m_code.size(); ++m_ip) {
      // Pushes left over at the border of a procedure are dropped, or they would be resolved
      // against another procedure's frame.
      if (m_ip > 0 && Here().pRoutine != m_steps[m_ip - 1].pRoutine) m_pushes.clear();
      m_sound = true;
      LinkInstruction(m_code[m_ip]);
      // Set after linking, so what looks back at an earlier step, as AddPush does, sees whether
      // that one was sound.
      Here().op = m_sound ? Opcode{m_code[m_ip].op} : kIllegalOpcode;
    }
  }

 private:
  struct Push {
    int slot;
    const wchar_t* name;
    Step* pLoad;  // the OP_LOAD_ELEMENT whose element this is
  };

  Step& Here() { return m_steps[m_ip]; }
  // Gives the verdict on the instruction so far, not just on `condition`: after one failure it
  // stays false until Link moves on.
  bool Require(bool condition) { return m_sound = m_sound && condition; }

  // A procedure reaches from its entry to its guard's target or, without one, to the next.
  void PlaceRoutines(const SlotUses& uses) {
    std::vector<Routine*> placed;
    m_frameOwners.assign(m_store.Count(), nullptr);
    for (int slot = 0; slot < m_store.Count(); ++slot) {
      ProcedureDesc* desc = m_store[slot].GetProcedure();
      if (!desc || desc->kind != ProcedureKind::Script) continue;
      // The map's nodes do not move when it grows, so steps and lists can keep pointers to the
      // routines.
      Routine& routine =
          m_linked.routines.try_emplace(desc, *desc, m_store, uses.scratch).first->second;
      if (static_cast<size_t>(desc->nEntry) < m_code.size()) placed.push_back(&routine);
      NoteFrameCells(routine);
    }
    // From the last entry to the first, so that `limit` is always where the procedure behind
    // begins.
    std::ranges::stable_sort(placed, std::greater(), [](Routine* r) { return r->Desc().nEntry; });

    size_t limit = m_code.size();
    for (Routine* routine : placed) {
      const size_t entry = routine->Desc().nEntry;
      const bool guarded = entry > 0 && m_code[entry - 1].op == OP_JUMP;
      // Take 60 instructions, guards at 10 (to 30) and 30 (to 50), and entries at 11 and 31. The
      // later procedure gets 31 to 49 and lowers the limit to 30; the earlier one then gets 11 to
      // 29. The guards themselves stay module-level code.
      const size_t end = guarded ? std::min<size_t>(m_code[entry - 1].c, limit) : limit;
      for (size_t ip = entry; ip < end; ++ip) m_steps[ip].pRoutine = routine;
      limit = std::min(limit, entry - guarded);
    }
  }

  void NoteFrameCells(const Routine& routine) {
    const ProcedureDesc& desc = routine.Desc();
    // Added in 64 bits, since a damaged description could overflow an int, and then cut to the
    // store.
    const int end = std::min<int64_t>(int64_t{desc.nFirstLocal} + desc.nLocals, m_store.Count());
    for (int slot = std::max(desc.nFirstLocal, 0); slot < end; ++slot) {
      if (routine.CellOf(slot) != Routine::kNoCell) m_frameOwners[slot] = &routine;
    }
  }

  // Always gives a usable cell: a slot that fails a check is replaced by the result slot while the
  // step becomes illegal. Module-level code gets shared cells only.
  Operand Resolve(int slot) {
    if (!Require(slot >= 0 && slot < m_store.Count())) slot = VariableStore::kResultSlot;
    const Routine* routine = Here().pRoutine;
    // Outside its procedure, a cell of the procedure's frames is only the pattern of a frame.
    if (!Require(!m_frameOwners[slot] || m_frameOwners[slot] == routine)) {
      slot = VariableStore::kResultSlot;
    }
    if (!routine) return Operand::Shared(m_store[slot]);

    // Within a procedure the result slot stands for a cell of the frame, so each running call has
    // its own.
    const int cell =
        slot == VariableStore::kResultSlot ? Routine::kResultCell : routine->CellOf(slot);
    if (cell == Routine::kNoCell) return Operand::Shared(m_store[slot]);
    if (IsByRefParameter(routine->Desc(), slot)) Here().bHasAlias = true;
    return Operand::InFrame(cell);
  }

  static bool IsByRefParameter(const ProcedureDesc& desc, int slot) {
    return std::ranges::any_of(desc.params, [=](const Parameter& parameter) {
      return parameter.nSlot == slot && !parameter.bByVal;
    });
  }

  // The instruction at `ip`, which must be of this routine.
  const Instruction& Partner(size_t ip) {
    const bool exists = ip < m_code.size() && m_steps[ip].pRoutine == Here().pRoutine;
    // Falls back to the current instruction, so that the caller's reference is valid even when the
    // index is not.
    return m_code[Require(exists) ? ip : m_ip];
  }

  void LinkInstruction(const Instruction& in) {
    Step& step = Here();
    switch (in.op) {
      case OP_PUSH:
        return AddPush(in.a, nullptr);
      case OP_PUSH_NAMED:
        if (Require(m_ctx.symbols.Contains(in.c))) AddPush(in.a, m_ctx.symbols[in.c].pszName);
        return;
      case OP_CALL:
        return LinkCall(in);
      case OP_LOAD_ELEMENT:
        return LinkElement(in.a, in.b, in.c);
      case OP_STORE_ELEMENT:
        // A store names its array in c and its value in a, the reverse of a load. LinkElement
        // takes the array first, so a step has it in `a` either way.
        return LinkElement(in.c, in.b, in.a);
      case OP_FOR_TEST:
      case OP_FOR_TEST_SIGNED:
      case OP_FOR_EACH:
        return LinkLoop(m_ip, in.c);
      case OP_NEXT:
      case OP_NEXT_STEP:
        return LinkLoop(in.c, m_ip);
      case OP_ON_ERROR:
      case OP_RESUME_NEXT:
        Require(in.c == kNoOperand || in.c <= m_code.size());
        return;
      case OP_LOOP_IF_FALSE:
        if (in.a == kNoOperand) return;
    }

    const OperandKinds kinds = OperandKindsOf(in.op);
    // A target equal to the size of the code is allowed, because the extra OP_RETURN step stands
    // there.
    Require(kinds.bValid && (kinds.c != OperandKind::Code || in.c <= m_code.size()));
    if (IsSlot(kinds.a)) step.a = ResolveOperand(in.a);
    if (IsSlot(kinds.b)) step.b = ResolveOperand(in.b);
    if (IsSlot(kinds.c)) step.c = ResolveOperand(in.c);
  }

  // The same for an operand that the fast loop may find in a record.
  Operand ResolveOperand(int slot) {
    if (slot >= 0 && slot < m_store.Count() && m_store[slot].FieldOwner()) Here().bHasField = true;
    return Resolve(slot);
  }

  void AddPush(int slot, const wchar_t* name) {
    // Only a load directly before, into this very slot, counts. The pointer to its step lasts
    // because m_steps gets its full size before the pass.
    const bool isElement =
        m_ip > 0 && m_steps[m_ip - 1].op == OP_LOAD_ELEMENT && m_code[m_ip - 1].c == slot;
    m_pushes.push_back({slot, name, isElement ? &m_steps[m_ip - 1] : nullptr});
  }

  // Takes `count` pushes, the newest being the first argument.
  ArgumentList& Gather(size_t count, ProcedureDesc* callee) {
    // A deque does not move its elements when it grows at the end, so the steps' pointers to
    // earlier lists stay valid.
    ArgumentList& list = m_linked.argumentLists.emplace_back(ArgumentList{.pCallee = callee});
    Here().pArguments = &list;
    if (!Require(count <= m_pushes.size())) return list;

    for (size_t i = 0; i < count; ++i) {
      // Pushes of slots 7, 8 and 9 give the arguments 9, 8, 7.
      const Push push = m_pushes.back();
      m_pushes.pop_back();
      list.operands.push_back(Resolve(push.slot));
      if (push.name) list.names.push_back(push.name);
      // Named arguments must come last: once there is a name, an argument without one is refused.
      // Subscripts, which have no callee, can have no names.
      Require(push.name ? callee != nullptr : list.names.empty());
      // The element was loaded before its use was known, so the earlier step is changed now to
      // refer to the element instead of copying it.
      if (push.pLoad && callee && (push.name || MayChange(*callee, i))) {
        push.pLoad->bBindsElement = CanBind(push.slot);
      }
    }
    return list;
  }

  // An argument beyond the declared parameters counts as changeable. A ByVal Double does not, for
  // any callee; a ByVal String does, unless the callee is a script procedure.
  static bool MayChange(const ProcedureDesc& callee, size_t argument) {
    if (argument >= callee.params.size()) return true;
    const Parameter& parameter = callee.params[argument];
    const bool isNumber = parameter.type >= VT_I2 && parameter.type <= VT_DATE;
    return !parameter.bByVal || !(isNumber || callee.kind == ProcedureKind::Script);
  }

  // A binding must not outlive the frame that it points into.
  bool CanBind(int slot) {
    const bool sameLife = Resolve(slot).IsInFrame() || !Here().pRoutine;
    // m_sound is read after Resolve and tested first, so a slot out of range never indexes the
    // store.
    return m_sound && sameLife && slot != VariableStore::kResultSlot &&
           m_store[slot].role == Role::Temporary && !(m_store[slot].GetType() & VT_ARRAY);
  }

  void LinkCall(const Instruction& in) {
    // Pushed last, this operand becomes the first of the arguments that Gather takes.
    if (in.c != kNoOperand) AddPush(in.c, nullptr);
    ProcedureDesc* callee = in.a < m_store.Count() ? m_store[in.a].GetProcedure() : nullptr;
    ArgumentList& list = Gather(in.b, callee);
    if (!Require(callee)) return;

    Step& step = Here();
    list.pRoutine = m_linked.RoutineOf(*callee);
    // Passings are made only when each parameter has exactly one unnamed argument: for two
    // parameters, two arguments fill the list and one leaves it empty.
    const bool inPlace = list.pRoutine && list.pRoutine->IsSound() && list.names.empty() &&
                         list.operands.size() == list.pRoutine->ParameterCells().size();
    for (size_t i = 0; inPlace && i < list.operands.size(); ++i) {
      const Routine::ParameterCell& parameter = list.pRoutine->ParameterCells()[i];
      list.passings.push_back({list.operands[i], parameter.nCell, parameter.bByVal});
    }
    if (callee->kind == ProcedureKind::Member &&
        callee->nObjectSlot != VariableStore::kResultSlot) {
      step.a = Resolve(callee->nObjectSlot);
    }
    if (m_ip + 1 == m_code.size()) return;
    const Instruction& next = m_code[m_ip + 1];
    // The move keeps its own step; the call only learns where its value is to go.
    step.bTakesValue = next.op == OP_MOVE && next.a == VariableStore::kResultSlot;
    if (step.bTakesValue) step.c = Resolve(next.c);
  }

  void LinkElement(int array, size_t subscripts, int value) {
    Step& step = Here();
    // Read before Gather takes the pushes away. The -1 is never resolved, because the list is
    // empty then.
    const int first = subscripts && !m_pushes.empty() ? m_pushes.back().slot : -1;
    const ArgumentList& list = Gather(subscripts, nullptr);
    step.a = ResolveOperand(array);
    step.c = ResolveOperand(value);
    if (!list.operands.empty()) step.b = ResolveOperand(first);
    if (m_sound && m_code[m_ip].op == OP_LOAD_ELEMENT) {
      step.bBindsElement = m_store[value].GetType() == VT_USERDEFINED && CanBind(value);
    }
  }

  // Both ends of a For loop get all that the loop works on.
  void LinkLoop(size_t headIp, size_t endIp) {
    const Instruction& head = Partner(headIp);
    const Instruction& end = Partner(endIp);
    const bool stepped = head.op == OP_FOR_TEST_SIGNED;
    Require(head.op == OP_FOR_TEST || head.op == OP_FOR_EACH || stepped);
    Require(end.op == (stepped ? OP_NEXT_STEP : OP_NEXT));
    // Each end must name the other, as 10 and 20 do when the head's c is 20 and the end's c is 10.
    // This also ensures that headIp + 1 lies within the code.
    if (!Require(headIp < endIp && head.c == endIp && end.c == headIp)) return;

    Step& step = Here();
    const bool each = head.op == OP_FOR_EACH;
    Require(!each || m_code[headIp + 1].op == OP_MOVE);
    // In a For Each the head does not name the loop variable; the move after it does, as its
    // destination.
    step.a = Resolve(each ? m_code[headIp + 1].c : head.a);
    step.b = Resolve(head.b);
    // The step is an operand of the loop's end alone, but the head needs its sign to know the
    // direction.
    if (stepped) step.c = Resolve(end.a);
  }

  Context& m_ctx;
  VariableStore& m_store;
  const std::span<const Instruction> m_code;
  LinkedCode& m_linked;
  std::vector<Step>& m_steps;

  size_t m_ip = 0;
  bool m_sound = true;  // the instruction at m_ip, so far
  std::vector<Push> m_pushes;
  std::vector<const Routine*> m_frameOwners;  // for each slot, the procedure whose frames hold it
};

}  // namespace

SlotUses::SlotUses(const VariableStore& store, std::span<const Instruction> code)
    : readOnce(store.Count()), scratch(store.Count()) {
  std::vector<int> reads(store.Count());
  std::vector<bool> writtenFreely(store.Count());
  std::vector<bool> bound(store.Count());
  const auto note = [&](uint16_t op, OperandKind kind, int slot, bool number) {
    if (slot < 0 || slot >= store.Count()) return;
    if (kind == OperandKind::Source) ++reads[slot];
    // Marks slots that may receive something other than a number.
    if (kind == OperandKind::Dest && op != OP_CLEAR && !IsNumericOperator(op) && !number) {
      writtenFreely[slot] = true;
    }
    if (kind == OperandKind::Dest && (op == OP_LOAD_ELEMENT || op == OP_FOR_EACH)) {
      bound[slot] = true;
    }
  };
  for (size_t ip = 0; ip < code.size(); ++ip) {
    const Instruction& in = code[ip];
    const OperandKinds kinds = OperandKindsOf(in.op);
    // The value of a script Function of a number type is a number, whatever receives it.
    const bool number = in.op == OP_MOVE && in.a == VariableStore::kResultSlot && in.b == 0 &&
                        ip > 0 && GivesNumber(store, code[ip - 1]);
    note(in.op, kinds.a, in.a, false);
    note(in.op, kinds.b, in.b, false);
    note(in.op, kinds.c, in.c, number);
  }

  // A member's object is named by the procedure's description and by no operand, so its read is
  // counted here.
  for (int slot = 1; slot < store.Count(); ++slot) {
    const ProcedureDesc* desc = store[slot].GetProcedure();
    if (desc && desc->kind == ProcedureKind::Member) {
      note(OP_CALL, OperandKind::Source, desc->nObjectSlot, false);
    }
  }
  for (int slot = 1; slot < store.Count(); ++slot) {
    if (store[slot].role != Role::Temporary) continue;
    readOnce[slot] = reads[slot] == 1;
    // A temporary written only by numeric operators qualifies. One that is also written by a plain
    // move does so only if its type admits nothing but numbers and no element is ever bound to it.
    scratch[slot] =
        !writtenFreely[slot] || (Routine::HoldsOnlyNumbers(store[slot]) && !bound[slot]);
  }
}

LinkedCode::LinkedCode(Context& ctx, std::span<const Instruction> code) {
  const SlotUses uses(ctx.store, code);
  Linker(ctx, code, *this).Link(uses);
  PlanShortcuts(steps, code, uses, ctx.store);
}

Routine* LinkedCode::RoutineOf(const ProcedureDesc& desc) {
  const auto found = routines.find(&desc);
  return found == routines.end() ? nullptr : &found->second;
}

}  // namespace talmic
