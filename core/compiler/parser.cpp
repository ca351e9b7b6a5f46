// The parser's side that needs no tables: feeding it, and building and dropping nodes.

#include "core/compiler/parser.h"

#include <new>

namespace talmic {
namespace {

// Whether the token carries on an argument that began with an expression in parentheses.
bool ContinuesArgument(Token token) {
  const bool isOperator = token >= Token::Imp && token <= Token::Caret;
  return token == Token::Comma || (isOperator && token != Token::Equal);
}

}  // namespace

NodeList Join(std::initializer_list<NodeList> parts) {
  NodeList joined{};
  for (const NodeList& part : parts) {
    if (!part.pFirst) continue;
    (joined.pFirst ? joined.pLast->pNext : joined.pFirst) = part.pFirst;
    joined.pLast = part.pLast;
  }
  return joined;
}

Parser::Parser(Scanner& scanner, size_t nodeCapacity, Compiler* compiler)
    : m_scanner(scanner), m_pCompiler(compiler), m_state(NewState()), m_nodeCapacity(nodeCapacity) {
  if (!m_state) throw std::bad_alloc();
  m_nodes.reserve(nodeCapacity);
}

HRESULT Parser::Push() {
  const Token token = m_scanner.Lookahead().token;
  HRESULT hr = S_FALSE;
  try {
    if (token == Token::OpenParen && OpensFirstArgument()) hr = PushArguments();
    if (hr == S_FALSE) hr = PushToken(token);
  } catch (const NodesRunOut&) {
    return E_OUTOFMEMORY;
  }
  if (FAILED(m_status)) return m_status;
  if (hr == S_FALSE) m_scanner.Shift();
  return hr;
}

// In the statements `Foo (1), 2` and `Foo (1) = 2` the same parenthesis opens an argument and a
// subscript. Only what follows its partner tells them apart, which is too far for the tables.
bool Parser::OpensFirstArgument() const {
  if (!AcceptsArguments()) return false;
  const Token after = m_scanner.TokenAfterParentheses();
  if (m_scanner.Current().token == Token::DeclaredFuncName) return after != Token::Equal;
  return ContinuesArgument(after);
}

NodeList Parser::Node(NodeKind kind, std::initializer_list<NodeList> children, int value) {
  if (m_nodes.size() == m_nodeCapacity) throw NodesRunOut();
  const Lexeme& last = m_scanner.Current();
  ParseNode& node = m_nodes.emplace_back(ParseNode{.nKind = kind,
                                                   .pSymbol = last.pSymbol,
                                                   .nLine = m_scanner.Line(),
                                                   .nPiece = m_scanner.Piece(),
                                                   .nValue = value,
                                                   .pChild = Join(children).pFirst,
                                                   .pToken = last.text.data()});
  return {&node, &node};
}

NodeList Parser::Drop(NodeList nodes) {
  if (!m_pCompiler || !nodes.pFirst) return {};
  const ParseNode* oldest = nodes.pFirst;
  while (oldest->pChild) oldest = oldest->pChild;
  m_nodes.resize(oldest - m_nodes.data());
  return {};
}

}  // namespace talmic
