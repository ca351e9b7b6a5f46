// The opcodes of the nodes that are binary operators.
#pragma once

#include <optional>
#include <vector>

#include "core/compiler/parse_node.h"
#include "core/vm/instruction.h"

namespace talmic {

// An operator of an expression, which the executor applies.
constexpr std::optional<Opcode> RunTimeOpcode(NodeKind kind) {
  // clang-format off
  switch (kind) {
    case NodeKind::Add:      return OP_ADD;
    case NodeKind::Subtract: return OP_SUB;
    case NodeKind::Mul:      return OP_MUL;
    case NodeKind::Div:      return OP_DIV;
    case NodeKind::Mod:      return OP_MOD;
    case NodeKind::Pow:      return OP_POW;
    case NodeKind::Concat:   return OP_CONCAT;
    case NodeKind::And:      return OP_AND;
    case NodeKind::Or:       return OP_OR;
    case NodeKind::Xor:      return OP_XOR;
    case NodeKind::Eqv:      return OP_EQV;
    case NodeKind::Imp:      return OP_IMP;
    case NodeKind::Is:       return OP_IS;
    case NodeKind::Eq:       return OP_EQ;
    case NodeKind::Ne:       return OP_NE;
    case NodeKind::Lt:       return OP_LT;
    case NodeKind::Gt:       return OP_GT;
    case NodeKind::Le:       return OP_LE;
    case NodeKind::Ge:       return OP_GE;
    default:                 return std::nullopt;
  }
  // clang-format on
}

// An operator of a constant expression, which the compiler applies.
constexpr std::optional<Opcode> FoldedOpcode(NodeKind kind) {
  // clang-format off
  switch (kind) {
    case NodeKind::AddCon: return OP_ADD;
    case NodeKind::SubCon: return OP_SUB;
    case NodeKind::MulCon: return OP_MUL;
    case NodeKind::DivCon: return OP_DIV;
    case NodeKind::CatCon: return OP_CONCAT;
    case NodeKind::AndCon: return OP_AND;
    case NodeKind::OrCon:  return OP_OR;
    case NodeKind::XorCon: return OP_XOR;
    default:               return std::nullopt;
  }
  // clang-format on
}

// Operators group from the left, so `a + b + c ...` is a tree as deep as it is long. This gives the
// operators down its left side in the order in which they apply, for a loop to walk.
template <typename IsOperator>
std::vector<ParseNode*> LeftSpine(ParseNode& root, IsOperator isOperator) {
  std::vector<ParseNode*> spine;
  for (ParseNode* node = &root; isOperator(node->nKind); node = node->pChild) spine.push_back(node);
  return {spine.rbegin(), spine.rend()};
}

}  // namespace talmic
