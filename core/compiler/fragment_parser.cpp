// Drives the language's own scanner and parser, without actions, over half a line.

#include "core/compiler/fragment_parser.h"

#include <ranges>

#include "core/compiler/parser.h"
#include "platform/guard.h"

namespace talmic {
namespace {

// These bound the work that one keystroke can cause.
constexpr size_t kNamePoolSize = 4096;
constexpr size_t kNodeCapacity = 127;
constexpr int kMaxTokens = 1024;

// The name in the newest call statement, unless an argument list has been closed since.
const ParseNode* LastCalledName(const Parser& parser) {
  for (const ParseNode& node : parser.Nodes() | std::views::reverse) {
    if (node.nKind == NodeKind::ItemRef) break;
    if (node.nKind == NodeKind::CallFunc || node.nKind == NodeKind::ObjMethod) return node.pChild;
  }
  return nullptr;
}

const ParseNode* FindCalledName(Scanner& scanner, Parser& parser) {
  for (int count = 0; count < kMaxTokens && scanner.ScanFragment(); ++count) {
    if (!parser.Accepts(scanner.Lookahead().token)) {
      return parser.Accepts(Token::CloseParen) ? parser.FindOnStack(NodeKind::Ident) : nullptr;
    }
    const HRESULT hr = parser.Push();
    if (hr != S_FALSE) return hr == S_OK ? LastCalledName(parser) : nullptr;
  }
  return nullptr;
}

}  // namespace

std::optional<CallAtCaret> ParseFragment(std::wstring_view text) {
  return GuardedOr(std::optional<CallAtCaret>(), [&]() -> std::optional<CallAtCaret> {
    SymbolTable symbols(kNamePoolSize);
    // No built-ins are registered here, so nothing else turns this keyword into a function's name.
    symbols.Lookup(TokenText(Token::Left))->kind = Token::Identifier;
    Scanner scanner(symbols);
    Parser parser(scanner, kNodeCapacity, nullptr);
    scanner.Start(text);
    const ParseNode* name = FindCalledName(scanner, parser);
    if (!name) return std::nullopt;
    return CallAtCaret{name->pSymbol->pszName, name->pToken - text.data()};
  });
}

}  // namespace talmic
