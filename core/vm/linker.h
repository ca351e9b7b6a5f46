// Linking turns instructions into steps: operands into addresses, pushes into argument lists, and
// checks that would be the same each time into nothing. There is one step for each instruction.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/vm/instruction.h"
#include "core/vm/routine.h"

namespace talmic {

// A cell of the store or of the running frame. Finding it takes no branch.
class Operand {
 public:
  Operand() = default;
  static Operand Shared(Variable& cell) { return {reinterpret_cast<uintptr_t>(&cell), 0}; }
  static Operand InFrame(size_t cell) { return {cell * sizeof(Variable), ~uintptr_t{0}}; }

  bool IsInFrame() const { return m_frameMask; }
  Variable& In(Variable* frame) const {
    const uintptr_t base = reinterpret_cast<uintptr_t>(frame) & m_frameMask;
    return *reinterpret_cast<Variable*>(base + m_offset);
  }

 private:
  Operand(uintptr_t offset, uintptr_t frameMask) : m_offset(offset), m_frameMask(frameMask) {}

  uintptr_t m_offset = 0;
  uintptr_t m_frameMask = 0;
};

// The arguments of a call, or the subscripts of an element.
struct ArgumentList {
  // An argument of a script procedure, with its parameter's cell in the callee's frame.
  struct Passing {
    Operand argument;
    uint16_t nCell;
    bool bByVal;
  };

  std::vector<Operand> operands;      // first to last
  std::vector<const wchar_t*> names;  // of the last ones
  ProcedureDesc* pCallee = nullptr;
  Routine* pRoutine = nullptr;    // of a script procedure
  std::vector<Passing> passings;  // of a script procedure that takes each argument in its place
};

// A step that met damage in its instruction has this for an opcode; the one after the last
// instruction is an OP_RETURN.
constexpr Opcode kIllegalOpcode{};

// What the fast loop may try for a step; see fast_loop.cpp.
enum class Shortcut : uint8_t {
  None,
  Jump,
  JumpIfFalse,
  Move,
  Clear,
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  And,
  Or,
  Not,
  Negate,
  ArithmeticPair,  // an Add, a Subtract or a Multiply with the next, which alone reads its value
  Compare,
  CompareAndJump,
  CompareAndAlsoJump,  // with the And that takes it, and the jump that takes that
  CompareOrElseJump,   // the same with Or
  CompareThenLogic,    // with the And or the Or that alone reads its value
  JumpOnAnd,           // an And, and the conditional jump that alone takes what it gives
  JumpOnOr,
  Next,
  NextStep,
  LoadElement,
  BindElement,
  StoreElement,
  Call,
  CallBuiltin,
  Return,
};

// No built-in with a shortcut takes more; the cells of the arguments then need no allocation.
constexpr size_t kMaxShortcutArguments = 4;

// The operands are those of the instruction, except:
//   call           a: the object of a member; c: what takes the value, if bTakesValue; d: where
//                  a script procedure's value goes on the fast path, which may be past c
//   built-in call  a, b, c and d: what takes the value
//   comparison     d: the other operand of an And or Or that the comparison feeds
//   pair           c: the first's value; e: the second's other operand; d: the second's value
//   comparison and logic  e: the And's or the Or's other operand; d: its value
//   element        a: the array; b: the first subscript; c: the value or the destination
//   loop head/end  a: the counter or the loop variable; b: the limit or the collection; c: the step
struct Step {
  // --- For the fast loop. A shortcut may do the work of the following instructions as well.
  Shortcut shortcut = Shortcut::None;
  bool bHasAlias = false;          // an operand is a ByRef parameter
  bool bHasField = false;          // a, b or d is a field of a record
  bool bIndirect = false;          // either, so that a step with neither asks but once
  uint8_t orders = 0;              // for which a comparison holds
  bool bFeedsComparison = false;   // a load: the next step alone reads the element, to compare it
  bool bNegates = false;           // a jump that takes in a Not before it: it jumps on -1, not 0
  bool bValueFirst = false;        // a pair: the first's value is the second's left operand
  bool bReturns = false;           // a move that the procedure's return follows, which it does too
  std::array<Shortcut, 2> pair{};  // a pair, or a comparison and logic: the two shortcuts
  Operand a;
  Operand b;
  Operand d;  // where the shortcut's value goes
  Operand e;
  const Step* pNext = nullptr;
  const Step* pTarget = nullptr;

  // --- For running the instruction by itself.
  Opcode op = kIllegalOpcode;
  bool bTakesValue = false;    // a call: the next instruction is the move of its value
  bool bBindsElement = false;  // a load: the element is passed by reference
  Operand c;
  const ArgumentList* pArguments = nullptr;
  Routine* pRoutine = nullptr;  // to which the instruction belongs; null for module-level code
};

// Everything here points into the store and into itself.
struct LinkedCode {
  LinkedCode(Context& ctx, std::span<const Instruction> code);
  LinkedCode(const LinkedCode&) = delete;

  Routine* RoutineOf(const ProcedureDesc& desc);

  std::vector<Step> steps;
  std::deque<ArgumentList> argumentLists;
  std::unordered_map<const ProcedureDesc*, Routine> routines;
};

// How the program uses each slot.
struct SlotUses {
  SlotUses(const VariableStore& store, std::span<const Instruction> code);

  std::vector<bool> readOnce;  // temporaries that one instruction reads
  std::vector<bool> scratch;   // temporaries that only ever hold a number they were given
};

// Fills in the steps' part for the fast loop (shortcuts.cpp).
void PlanShortcuts(std::span<Step> steps, std::span<const Instruction> code, const SlotUses& uses,
                   const VariableStore& store);

}  // namespace talmic
