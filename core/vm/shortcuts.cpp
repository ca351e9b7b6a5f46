// Chooses what the fast loop tries for each step, and where it goes on from there. A shortcut may
// take in the following instruction, whose own step stays as it is for whoever gets there
// otherwise.

#include <algorithm>

#include "core/values/variable_store.h"
#include "core/vm/linker.h"
#include "core/vm/operators.h"

namespace talmic {
namespace {

Shortcut ShortcutOfOperator(Opcode op) {
  switch (op) {
    case OP_ADD:
      return Shortcut::Add;
    case OP_SUB:
      return Shortcut::Subtract;
    case OP_MUL:
      return Shortcut::Multiply;
    case OP_DIV:
      return Shortcut::Divide;
    case OP_MOD:
      return Shortcut::Remainder;
    case OP_AND:
      return Shortcut::And;
    case OP_OR:
      return Shortcut::Or;
    case OP_NOT:
      return Shortcut::Not;
    case OP_NEG:
      return Shortcut::Negate;
    default:
      return OrdersOf(op) ? Shortcut::Compare : Shortcut::None;
  }
}

class Planner {
 public:
  Planner(std::span<Step> steps, std::span<const Instruction> code, const SlotUses& uses,
          const VariableStore& store)
      : m_steps(steps),
        m_code(code),
        m_uses(uses),
        m_store(store),
        m_landing(steps.size(), code.size()) {}

  void Plan() {
    for (size_t ip = m_code.size(); ip-- > 0;) {
      const size_t onward = OnwardFrom(ip);
      const bool passes = onward > ip && m_steps[onward].pRoutine == m_steps[ip].pRoutine;
      m_landing[ip] = passes ? m_landing[onward] : ip;
    }
    for (m_ip = 0; m_ip < m_code.size(); ++m_ip) {
      m_staysInRoutine = true;
      Step& step = m_steps[m_ip];
      const Shortcut shortcut = Choose(step, m_code[m_ip]);
      if (m_staysInRoutine) step.shortcut = shortcut;
      step.bIndirect = step.bHasAlias || step.bHasField;
    }
    // Once every step has its shortcut, as the Return may lie after the move.
    for (Step& step : m_steps) {
      step.bReturns = step.shortcut == Shortcut::Move && step.pNext->shortcut == Shortcut::Return;
    }
  }

 private:
  // Where an instruction leads that does nothing else; any other leads to itself.
  size_t OnwardFrom(size_t ip) const {
    if (ip == m_code.size()) return ip;
    const Instruction& in = m_code[ip];
    switch (m_steps[ip].op) {
      case OP_PUSH:
      case OP_PUSH_NAMED:
        return ip + 1;
      case OP_CLEAR:
        // A temporary that only ever holds a number keeps nothing that a clear would let go.
        return in.a < m_uses.scratch.size() && m_uses.scratch[in.a] ? ip + 1 : ip;
      case OP_LOOP_IF_FALSE:
        return in.a == kNoOperand ? ip + 1 : ip;
      case OP_JUMP_OUT:
        return in.a < m_code.size() && m_code[in.a].op == OP_FOR_EACH ? ip : in.c;
      case OP_JUMP:
      case OP_LOOP_JUMP:
        return in.c;
      default:
        return ip;
    }
  }

  // The first step at or after `ip` that has work to do, following one jump back.
  const Step* Land(size_t ip) {
    const Step& from = m_steps[m_ip];
    const size_t forward = m_landing[ip];
    const size_t back = OnwardFrom(forward);
    const Step& to = m_steps[back < forward ? m_landing[back] : forward];
    m_staysInRoutine &= m_steps[ip].pRoutine == from.pRoutine && to.pRoutine == from.pRoutine;
    return &to;
  }

  // True when the instruction after the one at `ip` is `op` and the only reader of what that one
  // leaves in c.
  bool FeedsNext(Opcode op, size_t ip) const {
    const Step& next = m_steps[ip + 1];
    const uint16_t result = m_code[ip].c;
    return next.op == op && next.pRoutine == m_steps[ip].pRoutine && m_code[ip + 1].a == result &&
           m_uses.readOnce[result];
  }
  bool FeedsNext(Opcode op) const { return FeedsNext(op, m_ip); }

  // The conditional jump that alone takes what this instruction leaves in c, through a move and a
  // Not at the most, or 0. `negates` tells the Not.
  size_t JumpFed(bool& negates) const {
    size_t ip = m_ip;
    if (FeedsNext(OP_MOVE, ip)) ++ip;
    negates = FeedsNext(OP_NOT, ip);
    ip += negates;
    const bool jumps = FeedsNext(OP_JUMP_IF_FALSE, ip) || FeedsNext(OP_LOOP_IF_FALSE, ip);
    return jumps ? ip + 1 : 0;
  }

  // True when the next instruction is the only reader of what this one leaves in c, as one of its
  // two operands, and nothing lies between.
  bool FeedsOneOperand() const {
    const Step& next = m_steps[m_ip + 1];
    const uint16_t result = m_code[m_ip].c;
    return next.pRoutine == m_steps[m_ip].pRoutine && m_uses.readOnce[result] &&
           (m_code[m_ip + 1].a == result) != (m_code[m_ip + 1].b == result);
  }

  bool FeedsComparison() const { return OrdersOf(m_steps[m_ip + 1].op) && FeedsOneOperand(); }

  // A value that is only moved on goes straight to where it ends up.
  Shortcut Produce(Step& step, Shortcut shortcut) {
    const Step& next = m_steps[m_ip + 1];
    const bool fused = FeedsNext(OP_MOVE);
    step.d = fused ? next.c : step.c;
    if (fused) step.bHasAlias |= next.bHasAlias;
    if (fused) step.bHasField |= next.bHasField;
    step.pNext = Land(m_ip + 1 + fused);
    return shortcut;
  }

  Shortcut Branch(Step& step, Shortcut shortcut, size_t next, size_t target) {
    step.pNext = Land(next);
    step.pTarget = Land(target);
    return shortcut;
  }

  Shortcut Choose(Step& step, const Instruction& in) {
    if (const size_t onward = OnwardFrom(m_ip); onward != m_ip) {
      step.pNext = Land(onward);
      return Shortcut::Jump;
    }
    switch (step.op) {
      case OP_MOVE:
        step.d = step.c;
        step.pNext = Land(m_ip + 1);
        return Shortcut::Move;
      case OP_CLEAR:
        step.pNext = Land(m_ip + 1);
        return step.bHasAlias ? Shortcut::None : Shortcut::Clear;
      case OP_JUMP_IF_FALSE:
      case OP_LOOP_IF_FALSE:
        return Branch(step, Shortcut::JumpIfFalse, m_ip + 1, in.c);
      case OP_FOR_TEST:
        step.orders = OrdersOf(OP_LE);
        return Branch(step, Shortcut::CompareAndJump, m_ip + 1, in.c + 1);
      case OP_NEXT:
        if (m_code[in.c].op == OP_FOR_EACH) return Shortcut::None;
        return Branch(step, Shortcut::Next, m_ip + 1, in.c + 1);
      case OP_NEXT_STEP:
        step.d = step.c;
        return Branch(step, Shortcut::NextStep, m_ip + 1, in.c + 1);
      case OP_LOAD_ELEMENT:
        if (!step.bBindsElement) {
          step.bFeedsComparison = FeedsComparison();
          return Produce(step, Shortcut::LoadElement);
        }
        step.d = step.c;
        step.pNext = Land(m_ip + 1);
        return Shortcut::BindElement;
      case OP_STORE_ELEMENT:
        step.d = step.c;
        step.pNext = Land(m_ip + 1);
        return Shortcut::StoreElement;
      case OP_CALL:
        return ChooseForCall(step);
      case OP_RETURN:
        return in.a != 0 && step.pRoutine ? Shortcut::Return : Shortcut::None;
      default:
        return ChooseForOperator(step);
    }
  }

  Shortcut ChooseForOperator(Step& step) {
    const Shortcut shortcut = ShortcutOfOperator(step.op);
    if (shortcut == Shortcut::None) return shortcut;
    step.orders = OrdersOf(step.op);
    bool negates = false;
    if (const size_t jump = JumpFed(negates)) {
      const size_t next = jump + 1;
      const size_t target = m_code[jump].c;
      // Not x is False, 0, where x is -1, and x must be a whole number or a Boolean for either.
      if (shortcut == Shortcut::Not && !negates) {
        step.bNegates = true;
        return Branch(step, Shortcut::JumpIfFalse, next, target);
      }
      if (shortcut == Shortcut::And || shortcut == Shortcut::Or) {
        step.bNegates = negates;
        return Branch(step, shortcut == Shortcut::And ? Shortcut::JumpOnAnd : Shortcut::JumpOnOr,
                      next, target);
      }
      // The fast loop compares neither Null nor a number that is none, so that a comparison and
      // its Not hold for the other orders.
      if (step.orders) {
        if (negates) step.orders ^= kLess | kEqual | kGreater | kUnordered;
        return Branch(step, Shortcut::CompareAndJump, next, target);
      }
    }
    if (step.orders && FeedsLogicThenJump()) {
      const Step& logic = m_steps[m_ip + 1];
      step.d = m_code[m_ip + 1].a == m_code[m_ip].c ? logic.b : logic.a;
      step.bHasAlias |= logic.bHasAlias;
      step.bHasField |= logic.bHasField;
      const Shortcut fused =
          logic.op == OP_AND ? Shortcut::CompareAndAlsoJump : Shortcut::CompareOrElseJump;
      return Branch(step, fused, m_ip + 3, m_code[m_ip + 2].c);
    }
    if (step.orders) return ChooseLogicAfter(step);
    if (IsPairable(shortcut)) return ChoosePair(step, shortcut);
    return Produce(step, shortcut);
  }

  // A comparison whose value an And or an Or alone reads, as in a = b And c > 0, runs with it in
  // one step. Steps of parameters and fields take the way of each.
  Shortcut ChooseLogicAfter(Step& step) {
    const Step& logic = m_steps[m_ip + 1];
    const bool direct = !step.bHasAlias && !step.bHasField && !logic.bHasAlias && !logic.bHasField;
    const bool isLogic = logic.op == OP_AND || logic.op == OP_OR;
    if (!isLogic || !direct || !FeedsOneOperand()) return Produce(step, Shortcut::Compare);

    const Step& move = m_steps[m_ip + 2];
    const bool moves = FeedsNext(OP_MOVE, m_ip + 1) && !move.bHasAlias && !move.bHasField;
    step.pair = {Shortcut::Compare, ShortcutOfOperator(logic.op)};
    step.e = m_code[m_ip + 1].a == m_code[m_ip].c ? logic.b : logic.a;
    step.d = moves ? move.c : logic.c;
    step.pNext = Land(m_ip + 2 + moves);
    return Shortcut::CompareThenLogic;
  }

  static bool IsPairable(Shortcut shortcut) {
    return shortcut == Shortcut::Add || shortcut == Shortcut::Subtract ||
           shortcut == Shortcut::Multiply;
  }

  // An Add, a Subtract or a Multiply whose value the next of them alone reads, as in x * y + z,
  // runs with it in one step, which leaves its value in c as it would. Steps of parameters and
  // fields take the way of each.
  Shortcut ChoosePair(Step& step, Shortcut first) {
    const Step& next = m_steps[m_ip + 1];
    const Shortcut second = ShortcutOfOperator(next.op);
    const bool direct = !step.bHasAlias && !step.bHasField && !next.bHasAlias && !next.bHasField;
    if (!IsPairable(second) || !direct || !FeedsOneOperand()) return Produce(step, first);

    const Step& move = m_steps[m_ip + 2];
    const bool moves = FeedsNext(OP_MOVE, m_ip + 1) && !move.bHasAlias && !move.bHasField;
    step.bValueFirst = m_code[m_ip + 1].a == m_code[m_ip].c;
    step.pair = {first, second};
    step.e = step.bValueFirst ? next.b : next.a;
    step.d = moves ? move.c : next.c;
    step.pNext = Land(m_ip + 2 + moves);
    return Shortcut::ArithmeticPair;
  }

  // True when the next instruction is an And or an Or that alone reads this one's value, and the
  // one after that a conditional jump that alone reads the And's or the Or's.
  bool FeedsLogicThenJump() const {
    if (m_ip + 2 >= m_code.size()) return false;
    const Instruction& logic = m_code[m_ip + 1];
    const Instruction& jump = m_code[m_ip + 2];
    const uint16_t result = m_code[m_ip].c;
    const bool isLogic = m_steps[m_ip + 1].op == OP_AND || m_steps[m_ip + 1].op == OP_OR;
    const bool isJump =
        m_steps[m_ip + 2].op == OP_JUMP_IF_FALSE || m_steps[m_ip + 2].op == OP_LOOP_IF_FALSE;
    return isLogic && isJump && m_uses.readOnce[result] &&
           (logic.a == result) != (logic.b == result) && m_uses.readOnce[logic.c] &&
           jump.a == logic.c && m_steps[m_ip + 1].pRoutine == m_steps[m_ip].pRoutine &&
           m_steps[m_ip + 2].pRoutine == m_steps[m_ip].pRoutine;
  }

  // pTarget is the callee's entry, and pNext where its return leads.
  Shortcut ChooseForCall(Step& step) {
    const ArgumentList& list = *step.pArguments;
    const Routine* callee = list.pRoutine;
    if (TakesShortcut(step)) {
      // A statement's cells are its first argument's, which the shortcut does not write.
      step.a = step.b = step.d = step.bTakesValue ? step.c : list.operands.front();
      step.pNext = Land(m_ip + 1 + step.bTakesValue);
      return Shortcut::CallBuiltin;
    }
    if (!callee || !callee->IsSound() || !callee->FramesAreReady() || !list.names.empty()) {
      return Shortcut::None;
    }
    const size_t entry = callee->Desc().nEntry;
    if (entry >= m_code.size() || m_steps[entry].pRoutine != callee) return Shortcut::None;
    if (list.operands.size() != callee->Desc().params.size()) return Shortcut::None;
    if (list.passings.size() != list.operands.size()) return Shortcut::None;

    step.pNext = Land(m_ip + 1 + step.bTakesValue);
    step.d = step.c;
    if (step.bTakesValue) HandOnValue(step, *callee);
    size_t body = m_landing[entry];
    while (ClearsWhatIsClear(body, *callee)) body = m_landing[body + 1];
    step.pTarget = &m_steps[body];
    return Shortcut::Call;
  }

  // A value that is only moved on goes straight to where it ends up, as in n = F(n), where the
  // receiver holds whatever the callee gives as it is. The general path still hands it to the
  // receiver, c, and goes on with the move.
  void HandOnValue(Step& step, const Routine& callee) {
    const size_t ip = m_ip + 1;
    if (ip + 1 >= m_code.size() || m_steps[ip].pRoutine != step.pRoutine) return;
    if (!FeedsNext(OP_MOVE, ip) || m_code[ip + 1].b != 0) return;
    const Step& move = m_steps[ip + 1];
    const VARTYPE receiver = m_store[m_code[ip].c].GetType();
    const bool exact = receiver == VT_VARIANT || receiver == callee.Desc().GetReturnType();
    if (!exact || move.bHasField) return;
    step.d = move.c;
    step.bHasAlias |= move.bHasAlias;
    step.pNext = Land(ip + 2);
  }

  // True for a Dim that opens the procedure by clearing a variable that the end of each
  // activation clears: in the ready frame that a call takes, it has nothing to do.
  bool ClearsWhatIsClear(size_t ip, const Routine& routine) const {
    if (ip >= m_code.size() || m_steps[ip].op != OP_CLEAR || m_steps[ip].pRoutine != &routine) {
      return false;
    }
    const int cell = routine.CellOf(m_code[ip].a);
    return cell != Routine::kNoCell && std::ranges::count(routine.CellsToClear(), cell) != 0;
  }

  // A built-in with a shortcut: a function whose value is assigned, not Set, or a statement.
  bool TakesShortcut(const Step& step) const {
    const ArgumentList& list = *step.pArguments;
    const ProcedureDesc* callee = list.pCallee;
    if (!callee || callee->kind != ProcedureKind::Builtin || !callee->pfnShortcut ||
        !list.names.empty() || list.operands.size() > kMaxShortcutArguments) {
      return false;
    }
    if (callee->resultType == VT_VOID) return !step.bTakesValue && !list.operands.empty();
    return step.bTakesValue && m_code[m_ip + 1].b == 0;
  }

  const std::span<Step> m_steps;
  const std::span<const Instruction> m_code;
  const SlotUses& m_uses;
  const VariableStore& m_store;
  std::vector<size_t> m_landing;  // for each instruction, the first from there on that does work

  size_t m_ip = 0;
  bool m_staysInRoutine = true;  // the step at m_ip, so far
};

}  // namespace

void PlanShortcuts(std::span<Step> steps, std::span<const Instruction> code, const SlotUses& uses,
                   const VariableStore& store) {
  Planner(steps, code, uses, store).Plan();
}

}  // namespace talmic
