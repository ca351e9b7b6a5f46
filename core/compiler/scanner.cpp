// The token actions, which refine what the token rules found.

#include "core/compiler/scanner.h"

#include <string>
#include <utility>

#include "core/compiler/literals.h"
#include "core/compiler/token_rules.h"
#include "core/errors/texts.h"
#include "talmic.h"

namespace talmic {
namespace {

using Form = TokenMatch::Form;

constexpr int kMaxDeclareParameters = 49;

// Takes the next token off `text`, with the blanks and comments before it.
Lexeme TakeToken(std::wstring_view& text) {
  for (;;) {
    const TokenMatch match = MatchToken(text);
    const std::wstring_view taken = text.substr(0, match.length);
    text.remove_prefix(match.length);
    if (!match.IsSkipped()) return {match.form == Form::Token ? match.token : Token::None, taken};
  }
}

bool NamesLabel(Token previous) {
  return previous == Token::GoSub || previous == Token::GoTo || previous == Token::Resume;
}

bool IsDot(Token token) { return token == Token::Dot || token == Token::WithDot; }

bool EndsStatement(const Lexeme& next) {
  return next.token == Token::Eol || next.token == Token::Eof || next.token == Token::Colon ||
         IsSameName(next.text, TokenText(Token::Else));
}

}  // namespace

Scanner::Scanner(SymbolTable& symbols)
    : m_symbols(symbols), m_current{.pSymbol = &symbols[Token::Eol]} {}

void Scanner::Start(std::wstring_view text, int piece) {
  m_nPiece = piece;
  m_rest = text;
  m_pLineStart = text.data();
  m_nParseLine = 1;
}

bool Scanner::Scan() {
  do {
    ScanText();
    if (m_lookahead.token == Token::Eof && m_current.token != Token::Eol) Become(Token::Eol);
    if (!RunTokenAction()) return false;
    if (m_lookahead.token == Token::Rem) SkipLine();
    // A line of Rem may stand wherever an empty line may.
  } while (m_lookahead.token == Token::Rem && m_current.token == Token::Eol);
  return true;
}

bool Scanner::ScanFragment() {
  ScanText();
  switch (m_lookahead.token) {
    case Token::None:
      Become(m_lookahead.text == L"\\" ? Token::Slash : Token::Eol);
      return true;
    case Token::Eof:
      // After a comma, act as if the argument that is about to be typed were there.
      if (m_current.token == Token::Comma) {
        Become(Token::Identifier);
      } else if (m_current.token != Token::Eol) {
        Become(Token::Eol);
      }
      return true;
    case Token::Hex:
      Become(Token::IntegerLiteral);
      return true;
    case Token::Dot:
      ScanDot();
      return true;
    case Token::Ident:
      if (!ScanIdentifier()) return false;
      if (m_lookahead.token == Token::Rem) SkipLine();
      return true;
    default:
      return true;
  }
}

void Scanner::Shift() {
  m_current = m_lookahead;
  if (m_current.token != Token::Eol) return;
  ++m_nParseLine;
  m_pLineStart = m_rest.data();
}

Token Scanner::TokenAfterParentheses() const {
  std::wstring_view rest = m_rest;
  for (int depth = 1; depth > 0;) {
    const Token token = TakeToken(rest).token;
    if (token == Token::Eol || token == Token::Eof) return Token::None;
    depth += (token == Token::OpenParen) - (token == Token::CloseParen);
  }
  const Lexeme next = TakeToken(rest);
  const SymbolRecord* name = next.token == Token::Ident ? m_symbols.Lookup(next.text) : nullptr;
  return name ? name->kind : next.token;
}

// Makes the lookahead of the next token as the rules see it: None when they see none. The end of
// the text is never passed, so it is found again and again.
void Scanner::ScanText() {
  TokenMatch match = MatchToken(m_rest);
  for (; match.IsSkipped(); match = MatchToken(m_rest)) {
    m_rest.remove_prefix(match.length);
    if (match.form != Form::Continuation) continue;
    ++m_nParseLine;
    m_pLineStart = m_rest.data();
  }
  if (match.token == Token::Eof) match.length = 0;
  m_lookahead.text = m_rest.substr(0, match.length);
  m_rest.remove_prefix(match.length);
  Become(match.form == Form::Token ? match.token : Token::None);
}

void Scanner::SkipLine() { m_rest.remove_prefix(LineLength(m_rest)); }

void Scanner::Become(Token token) {
  m_lookahead.token = token;
  m_lookahead.pSymbol = &m_symbols[token];
}

bool Scanner::RunTokenAction() {
  switch (m_lookahead.token) {
    case Token::None:
      return Fail(E_SCRIPT_SYNTAX);
    case Token::Ident:
      return ScanIdentifier();
    case Token::Identifier:
      return ScanIdentifierTyped();
    case Token::Hex:
    case Token::IntegerLiteral:
      return ScanInteger();
    case Token::RealLiteral:
      return Enter(m_lookahead.text, Token::RealLiteral);
    case Token::StringLiteral:
      return ScanString();
    case Token::Sharp:
      return ScanSharp();
    case Token::Dot:
      ScanDot();
      return true;
    default:
      return true;
  }
}

bool Scanner::ScanIdentifier() {
  if (ExpectsParameterName()) return ScanParameterWord(m_lookahead.text);
  if (!Enter(m_lookahead.text, Token::Ident)) return false;
  const Token kind = m_lookahead.token;
  if (IsDot(m_current.token)) {
    m_lookahead.token = Token::Ident;
  } else if (kind == Token::Rem) {
    return true;
  } else if (std::exchange(m_bDeclName, false)) {
    if (kind != Token::End) m_lookahead.token = Token::Ident;
  } else {
    return ClassifyName();
  }
  return true;
}

// Tells labels, the End statement and the names of arguments by what stands around them.
bool Scanner::ClassifyName() {
  Token& token = m_lookahead.token;
  if (token == Token::Identifier) token = Token::Ident;  // it has no suffix this time
  const bool mayBeLabel = token == Token::Ident || token == Token::DeclaredLabelName;
  if (mayBeLabel && NamesLabel(m_current.token)) return MakeLabel();

  std::wstring_view afterNext = m_rest;
  const Lexeme next = TakeToken(afterNext);
  if (token == Token::End && EndsStatement(next)) {
    token = Token::EndStmt;
  } else if (mayBeLabel && m_current.token == Token::Eol && next.token == Token::Colon) {
    return MakeLabel();  // the colon follows as the start of the line's statements
  } else if (next.token == Token::ColonEqual) {
    token = Token::Identifier;
  }
  return true;
}

// A label belongs to its procedure, whatever its name means outside.
bool Scanner::MakeLabel() {
  SymbolRecord& name = *m_lookahead.pSymbol;
  m_lookahead.token = Token::DeclaredLabelName;
  if (m_symbols.InProcedure() && name.IsModuleLevel()) {
    return m_symbols.Shadow(name, Token::DeclaredLabelName) || Fail(E_SCRIPT_SYMBOL_TABLE_FULL);
  }
  if (name.kind == Token::DeclaredLabelName) return true;
  if (name.nSlot != 0) return Fail(TYPE_E_AMBIGUOUSNAME, name.pszName);
  name.kind = Token::DeclaredLabelName;
  name.vType = VT_EMPTY;
  return true;
}

bool Scanner::ScanIdentifierTyped() {
  const std::wstring_view text = m_lookahead.text.substr(0, m_lookahead.text.size() - 1);
  if (ExpectsParameterName()) return ScanParameterWord(text);
  if (!Enter(text, Token::Identifier)) return false;

  SymbolRecord& name = *m_lookahead.pSymbol;
  if (name.kind == Token::Rem && !IsDot(m_current.token)) return true;
  const VARTYPE type = m_lookahead.Suffix();
  if (name.vType != VT_EMPTY && name.vType != type && name.nIndex == 0) {
    return Fail(TYPE_E_TYPEMISMATCH, name.pszName);
  }
  // The suffix may belong to a local that is about to hide this name.
  const bool keepsType = name.IsModuleLevel() && name.nSlot != 0 && !IsDot(m_current.token);
  if (!keepsType) name.vType = type;

  std::wstring_view afterNext = m_rest;
  if (std::exchange(m_bDeclName, false) || IsDot(m_current.token) ||
      TakeToken(afterNext).token == Token::ColonEqual) {
    m_lookahead.token = Token::Identifier;
  }
  return true;
}

bool Scanner::ExpectsParameterName() const {
  if (!m_parameters) return false;
  const Token previous = m_current.token;
  return previous == Token::Comma || previous == Token::Optional || previous == Token::ByVal ||
         previous == Token::ByRef || (previous == Token::OpenParen && m_parameters->nCount == 0);
}

// A word where a parameter of a Declare begins: anything but four keywords is its name.
bool Scanner::ScanParameterWord(std::wstring_view word) {
  const Token asName = m_lookahead.token;
  if (!Enter(word, Token::Ident)) return false;
  const Token kind = asName == Token::Ident ? m_lookahead.token : asName;
  if (kind == Token::Optional) m_parameters->bOptionalSeen = true;
  if (kind == Token::Optional || kind == Token::As) return true;
  if (m_parameters->bOptionalSeen && m_current.token == Token::Comma) {
    return Fail(E_SCRIPT_SYNTAX, TokenText(Token::Optional).data());
  }
  if (kind == Token::ByVal || kind == Token::ByRef) return true;
  m_lookahead.token = asName;
  if (++m_parameters->nCount <= kMaxDeclareParameters) return true;
  const LimitError limit = DescribeLimit(Limit::DeclareParameters);
  return Fail(limit.hr, limit.text);
}

bool Scanner::ScanInteger() {
  if (m_current.token != Token::Eol && !NamesLabel(m_current.token)) {
    return Enter(m_lookahead.text, Token::IntegerLiteral);
  }
  return Enter(L"_" + std::wstring(m_lookahead.text), Token::DeclaredLabelName) && MakeLabel();
}

// A date literal if the line has a second "#" with a date before it; else a file number's sign.
bool Scanner::ScanSharp() {
  const size_t length = m_rest.find_first_of(L"#\r\n");
  if (length == m_rest.npos || m_rest[length] != L'#') return true;
  const std::wstring_view literal(m_lookahead.text.data(), length + 2);
  if (!ReadDateLiteral(literal)) return true;
  m_lookahead.text = literal;
  m_rest.remove_prefix(length + 1);
  return Enter(literal, Token::RealLiteral);
}

bool Scanner::ScanString() {
  const std::wstring_view quoted = m_lookahead.text;
  std::wstring text(1, L'"');
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    text += quoted[i];
    if (quoted[i] == L'"') ++i;
  }
  if (!Enter(text, Token::StringLiteral)) return false;
  m_lookahead.pSymbol->vType = VT_BSTR;
  return true;
}

// A dot that does not stick to a name or a ")" selects from the object of the With around it.
void Scanner::ScanDot() {
  const std::wstring_view before = m_current.text;
  const bool sticks = !before.empty() && before.data() + before.size() == m_lookahead.text.data() &&
                      (IsNameCharacter(before.front()) || m_current.token == Token::CloseParen);
  if (!sticks) Become(Token::WithDot);
}

bool Scanner::Enter(std::wstring_view text, Token kind) {
  SymbolRecord* symbol = m_symbols.Intern(text, kind);
  if (!symbol) return Fail(E_SCRIPT_SYMBOL_TABLE_FULL);
  m_lookahead.pSymbol = symbol;
  m_lookahead.token = symbol->kind;
  return true;
}

bool Scanner::Fail(HRESULT hr, const wchar_t* detail) {
  m_error = {hr, detail};
  return false;
}

}  // namespace talmic
