// The LR parser of grammar.y, which is fed one token at a time, and the tree that it builds.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "core/compiler/compiler.h"

struct yypstate;

namespace talmic {

// The nodes that a stretch of text has made: siblings, left to right.
struct NodeList {
  ParseNode* pFirst;
  ParseNode* pLast;
};

NodeList Join(std::initializer_list<NodeList> parts);

// A token causes no reduction unless it can be shifted in the end, so a syntax error never runs
// an action.
class Parser {
 public:
  // Without a compiler the parser only builds the tree: it runs no actions and drops nothing.
  Parser(Scanner& scanner, size_t nodeCapacity, Compiler* compiler);

  // Takes the scanner's lookahead. S_FALSE asks for the next token and S_OK accepts the text;
  // otherwise E_SCRIPT_SYNTAX, E_SCRIPT_LIMIT for nesting too deep, E_OUTOFMEMORY when the tree
  // would need more nodes than it has, or an action's failure. After a failure the parser is spent.
  HRESULT Push();

  // Whether the text may go on with that token.
  bool Accepts(Token token) const;
  // The innermost unfinished construct's node of that kind, or null.
  const ParseNode* FindOnStack(NodeKind kind) const;
  // Every node that has not been dropped, the oldest first.
  std::span<const ParseNode> Nodes() const { return m_nodes; }

  // The rest is for the rules of the grammar.

  Scanner& GetScanner() { return m_scanner; }
  NodeList Node(NodeKind kind, std::initializer_list<NodeList> children, int value = 0);
  // Gives the nodes back to the pool, along with all that were made after them.
  NodeList Drop(NodeList nodes);

  // Runs an action, unless one has failed before.
  template <typename Action, typename... Arguments>
  void Act(Action action, Arguments&&... arguments) {
    if (!m_pCompiler || FAILED(m_status)) return;
    m_pCompiler->Locate();
    m_status = m_pCompiler->Outcome(action(*m_pCompiler, arguments...));
  }

  // The same with the first of `nodes` as the first argument.
  template <typename Action, typename... Arguments>
  NodeList ActOn(NodeList nodes, Action action, Arguments... arguments) {
    Act(action, *nodes.pFirst, arguments...);
    return nodes;
  }

 private:
  // Thrown out of the tables' code when the tree has no node left.
  struct NodesRunOut {};

  bool OpensFirstArgument() const;

  // These come with the tables, in grammar.y.
  struct StateDeleter {
    void operator()(yypstate* state) const;
  };
  static yypstate* NewState();
  HRESULT PushToken(Token token);
  bool AcceptsArguments() const;
  HRESULT PushArguments();

  Scanner& m_scanner;
  Compiler* m_pCompiler;
  std::unique_ptr<yypstate, StateDeleter> m_state;
  std::vector<ParseNode> m_nodes;  // never grows past its first allocation, so nodes stay put
  size_t m_nodeCapacity;
  HRESULT m_status = S_OK;
};

}  // namespace talmic
