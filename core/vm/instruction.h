// The instruction format: what the code generator writes, the executor runs and an image stores.
//
// Besides the list of opcodes, the executor relies on this:
// - Arguments and subscripts are pushed last to first. The pushes are gathered when the program is
//   linked, so no jump may lie between a push and the instruction that takes it.
// - An OP_MOVE from slot 0 directly after an OP_CALL takes the call's value. Everywhere else slot 0
//   is the result of the running Function.
// - OP_LOAD_ELEMENT copies the element. Into a temporary that the next instruction passes as an
//   argument it binds the element instead, unless the array is one of Variants; into a temporary
//   record it always does, and the record's fields then show the element's.
// - A procedure's code is contiguous. An OP_JUMP directly before its entry is its guard, and the
//   guard's target is its end. No other jump enters or leaves it.
// - A loop's state is in its cells. The code is not changed by running it.
#pragma once

#include <cstdint>

namespace talmic {

// What an operand of an opcode is.
enum class OperandKind : uint8_t {
  None,    // not read when the program runs
  Number,  // a count or a flag
  Source,  // a slot that is read
  Dest,    // a slot that is written
  Code,    // the index of an instruction
  Symbol,
};

// Name, number, and the kinds of the operands a, b and c.
// clang-format off
#define TALMIC_OPCODES(X)                                                                          \
  X(OP_MOVE,             1, Source, Number, Dest)   /* c := a; b is 1 for Set */                   \
  X(OP_STORE_ELEMENT,    2, Source, Number, Source) /* c(b subscripts) := a */                     \
  X(OP_JUMP_IF_FALSE,    3, Source, None,   Code)                                                  \
  X(OP_JUMP,             4, None,   None,   Code)                                                  \
  X(OP_CASE_JUMP,        5, Source, Source, Code)   /* jumps when a <> b */                        \
  X(OP_GOSUB,            6, None,   None,   Code)                                                  \
  X(OP_JUMP_OUT,         7, Code,   None,   Code)   /* a: the loop head it leaves, or none */      \
  X(OP_ON_ERROR,         8, None,   None,   Code)   /* c: the handler; 0 off; none Resume Next */  \
  X(OP_RESUME_NEXT,      9, None,   None,   Code)   /* c: a label; none: after the failed line */  \
  X(OP_RETURN,          10, Number, None,   None)   /* a: 0 from a GoSub, else from a procedure */ \
  X(OP_END,             11, None,   None,   None)                                                  \
  X(OP_CALL,            12, Source, Number, Source) /* a(b arguments); c: the first, or none */    \
  X(OP_FOR_TEST,        13, Source, Source, Code)   /* leaves when a > b; c: its OP_NEXT */        \
  X(OP_FOR_TEST_SIGNED, 14, Source, Source, Code)   /* c: its OP_NEXT_STEP */                      \
  X(OP_FOR_EACH,        15, Dest,   Source, Code)   /* a: a Long temporary; see below */           \
  X(OP_NEXT,            16, None,   None,   Code)   /* c: its head */                              \
  X(OP_NEXT_STEP,       17, Source, None,   Code)   /* a: the step; c: its head */                 \
  X(OP_LOOP_IF_FALSE,   18, Source, None,   Code)   /* does nothing when a is none */              \
  X(OP_LOOP_JUMP,       19, None,   None,   Code)                                                  \
  X(OP_PUSH,            20, Source, None,   None)                                                  \
  X(OP_PUSH_NAMED,      21, Source, None,   Symbol)                                                \
  X(OP_CLEAR,           23, Dest,   None,   None)                                                  \
  X(OP_ADD,             24, Source, Source, Dest)                                                  \
  X(OP_POW,             25, Source, Source, Dest)                                                  \
  X(OP_MOD,             26, Source, Source, Dest)                                                  \
  X(OP_LOAD_ELEMENT,    27, Source, Number, Dest)   /* c := a(b subscripts) */                     \
  X(OP_CONCAT,          28, Source, Source, Dest)                                                  \
  X(OP_SUB,             29, Source, Source, Dest)                                                  \
  X(OP_MUL,             30, Source, Source, Dest)                                                  \
  X(OP_DIV,             31, Source, Source, Dest)                                                  \
  X(OP_AND,             32, Source, Source, Dest)                                                  \
  X(OP_OR,              33, Source, Source, Dest)                                                  \
  X(OP_XOR,             34, Source, Source, Dest)                                                  \
  X(OP_EQV,             35, Source, Source, Dest)                                                  \
  X(OP_IMP,             36, Source, Source, Dest)                                                  \
  X(OP_IS,              37, Source, Source, Dest)                                                  \
  X(OP_EQ,              38, Source, Source, Dest)                                                  \
  X(OP_NE,              39, Source, Source, Dest)                                                  \
  X(OP_LT,              40, Source, Source, Dest)                                                  \
  X(OP_GT,              41, Source, Source, Dest)                                                  \
  X(OP_LE,              42, Source, Source, Dest)                                                  \
  X(OP_GE,              43, Source, Source, Dest)                                                  \
  X(OP_NEG,             44, Source, None,   Dest)                                                  \
  X(OP_NOT,             45, Source, None,   Dest)
// clang-format on

// An OP_FOR_EACH walks the collection b and has its OP_NEXT as c. It is followed by an OP_MOVE that
// never runs and whose c is the loop variable.

enum Opcode : uint16_t {
#define X(name, number, a, b, c) name = number,
  TALMIC_OPCODES(X)
#undef X
};

constexpr uint16_t kNoOperand = 0xFFFF;

constexpr bool IsSlot(OperandKind kind) {
  return kind == OperandKind::Source || kind == OperandKind::Dest;
}

struct OperandKinds {
  bool bValid = false;  // false for a number that is no opcode
  OperandKind a = OperandKind::None;
  OperandKind b = OperandKind::None;
  OperandKind c = OperandKind::None;
};

constexpr OperandKinds OperandKindsOf(uint16_t op) {
  switch (op) {
#define X(name, number, a, b, c) \
  case name:                     \
    return {true, OperandKind::a, OperandKind::b, OperandKind::c};
    TALMIC_OPCODES(X)
#undef X
  }
  return {};
}

struct Instruction {
  uint16_t op;
  uint16_t a;
  uint16_t b;
  uint16_t c;

  // The source position. Line 0 is code that belongs to no line; a step never stops there.
  uint32_t line : 23;
  uint32_t breakpoint : 1;
  uint32_t piece : 8;
};
static_assert(sizeof(Instruction) == 12);

}  // namespace talmic
