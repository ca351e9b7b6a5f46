// Operators, and the tests of Select Case.

#include "core/compiler/code_generator.h"
#include "core/compiler/operator_nodes.h"
#include "core/context.h"
#include "core/vm/operators.h"

namespace talmic {
namespace {

// Picks Boolean results in CompileBinary, and in CompileCaseTest tells a test from a plain value.
bool IsComparison(Opcode op) { return OrdersOf(op) != 0; }

}  // namespace

int CodeGenerator::CompileBinary(ParseNode& node) {
  const std::vector<ParseNode*> spine = LeftSpine(node, RunTimeOpcode);
  if (spine.empty()) return Fail(E_FAIL, node);

  // For `a + b + c` the spine holds `a + b`, then the whole. Its front has the leftmost operand,
  // a; the loop adds b to it and then c to that result, without recursing once per operator.
  int left = CompileNode(*spine.front()->pChild);
  for (const ParseNode* operation : spine) {
    const Opcode op = *RunTimeOpcode(operation->nKind);
    const int right = CompileNode(*operation->pChild->pNext);
    left = EmitOperator(op, left, right, IsComparison(op) ? VT_BOOL : VT_VARIANT);
  }
  return left;
}

int CodeGenerator::CompileUnary(Opcode op, ParseNode& node) {
  return EmitOperator(op, CompileNode(*node.pChild), kNoOperand, VT_VARIANT);
}

// Not works bit by bit, so the operand becomes a Boolean first.
int CodeGenerator::CompileNegatedCondition(ParseNode& node) {
  int truth = CompileNode(*node.pChild);
  if (m_store[truth].GetType() != VT_BOOL || m_store[truth].role != Role::Temporary) {
    // Not applied to the number 2 would give -3, which still counts as true. Moved into a Boolean,
    // 2 becomes True and Not gives False. After the exchange, `value` is the old slot and `truth`
    // the new one.
    const int value = std::exchange(truth, m_store.AddTemporary(VT_BOOL));
    m_emit.EmitMove(truth, value);
  }
  return EmitOperator(OP_NOT, truth, kNoOperand, VT_BOOL);
}

int CodeGenerator::CompileCaseTests(ParseNode& node, int selector) {
  const std::vector<ParseNode*> commas =
      LeftSpine(node, [](NodeKind kind) { return kind == NodeKind::CaseOr; });
  // Without a comma the node is itself the only test.
  int matches = CompileCaseTest(commas.empty() ? node : *commas.front()->pChild, selector);
  for (const ParseNode* comma : commas) {
    // Nothing is skipped after a match: the code for each test runs.
    matches = EmitOperator(OP_OR, matches, CompileCaseTest(*comma->pChild->pNext, selector), VT_I4);
  }
  return matches;
}

int CodeGenerator::CompileCaseTest(ParseNode& node, int selector) {
  // Both ends belong to the range: `5 To 9` matches 5 and 9, and `9 To 5` matches no number.
  if (node.nKind == NodeKind::Range) {
    const int above = EmitOperator(OP_GE, selector, CompileNode(*node.pChild), VT_BOOL);
    const int below = EmitOperator(OP_LE, selector, CompileNode(*node.pChild->pNext), VT_BOOL);
    return EmitOperator(OP_AND, above, below, VT_I4);
  }
  const std::optional<Opcode> op = RunTimeOpcode(node.nKind);
  if (!op || !IsComparison(*op)) return EmitOperator(OP_EQ, CompileNode(node), selector, VT_BOOL);
  // A comparison that has both its operands is a test in itself.
  if (node.pChild->pNext) return CompileNode(node);
  // `Is > 20` has one operand, and the selector takes the left side: selector > 20.
  return EmitOperator(*op, selector, CompileNode(*node.pChild), VT_BOOL);
}

int CodeGenerator::EmitOperator(Opcode op, int left, int right, VARTYPE resultType) {
  const int result = m_store.AddTemporary(resultType);
  m_emit.Emit(op, left, right, result);
  return result;
}

}  // namespace talmic
