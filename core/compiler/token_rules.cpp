// One function for each shape of token.

#include "core/compiler/token_rules.h"

#include <algorithm>

namespace talmic {
namespace {

using Form = TokenMatch::Form;

constexpr wchar_t kFirstNonAscii = 0x80;
constexpr wchar_t kEndOfTextMark = 0x1A;  // Ctrl-Z, which like NUL ends a text

// Longer operators come before their prefixes.
constexpr Token kOperators[] = {
    Token::OpenParen,  Token::CloseParen, Token::Comma, Token::Equal,        Token::Plus,
    Token::Minus,      Token::Star,       Token::Slash, Token::Caret,        Token::Semicolon,
    Token::NotEqual,   Token::LessEqual,  Token::Less,  Token::GreaterEqual, Token::Greater,
    Token::ColonEqual, Token::Colon};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsOctalDigit(wchar_t c) { return c >= L'0' && c <= L'7'; }

bool IsHexDigit(wchar_t c) {
  return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c >= kFirstNonAscii;
}

bool IsInLine(wchar_t c) { return c != L'\r' && c != L'\n' && c != L'\0' && c != kEndOfTextMark; }

// A position that only moves forward. Past the end of the text it reads NULs.
class Cursor {
 public:
  explicit Cursor(std::wstring_view text) : m_text(text) {}

  wchar_t Peek(size_t ahead = 0) const {
    return m_taken + ahead < m_text.size() ? m_text[m_taken + ahead] : L'\0';
  }

  bool Take(std::wstring_view text) {
    if (!m_text.substr(m_taken).starts_with(text)) return false;
    m_taken += text.size();
    return true;
  }

  bool TakeOneOf(std::wstring_view characters) {
    if (characters.find(Peek()) == characters.npos) return false;
    ++m_taken;
    return true;
  }

  // False when there was nothing to take.
  template <typename Predicate>
  bool TakeWhile(Predicate belongs) {
    const size_t start = m_taken;
    while (belongs(Peek())) ++m_taken;
    return m_taken > start;
  }

  bool TakeLineBreak() { return Take(L"\r\n") || TakeOneOf(L"\r\n"); }

  TokenMatch Found(Token token) const { return {Form::Token, token, m_taken}; }
  TokenMatch Found(Form form) const { return {form, Token::None, m_taken}; }
  TokenMatch Unfinished(Token token) const { return {Form::Unfinished, token, m_taken}; }

 private:
  std::wstring_view m_text;
  size_t m_taken = 0;
};

TokenMatch MatchName(Cursor at) {
  at.TakeWhile(IsNameCharacter);
  return at.Found(at.TakeOneOf(L"&#%$!") ? Token::Identifier : Token::Ident);
}

TokenMatch MatchNumber(Cursor at) {
  at.TakeWhile(IsDigit);
  if (at.TakeOneOf(L"&%")) return at.Found(Token::IntegerLiteral);
  const bool hasPoint = at.Take(L".");
  at.TakeWhile(IsDigit);
  if (at.TakeOneOf(L"eE")) {
    at.TakeOneOf(L"+-");
    return at.TakeWhile(IsDigit) ? at.Found(Token::RealLiteral) : at.Unfinished(Token::RealLiteral);
  }
  const bool hasSuffix = at.TakeOneOf(L"#!");
  return at.Found(hasPoint || hasSuffix ? Token::RealLiteral : Token::IntegerLiteral);
}

// After an ampersand.
TokenMatch MatchRadixNumber(Cursor at) {
  const bool isHex = at.TakeOneOf(L"hH");
  if (!isHex && !at.TakeOneOf(L"oO")) return at.Found(Token::Ampersand);
  if (!at.TakeWhile(isHex ? IsHexDigit : IsOctalDigit)) return at.Unfinished(Token::Hex);
  at.TakeOneOf(L"&%");
  return at.Found(Token::Hex);
}

// After the opening quote.
TokenMatch MatchString(Cursor at) {
  do {
    at.TakeWhile([](wchar_t c) { return c != L'"' && IsInLine(c); });
  } while (at.Take(L"\"\""));
  return at.Take(L"\"") ? at.Found(Token::StringLiteral) : at.Unfinished(Token::StringLiteral);
}

// After the opening brace.
TokenMatch MatchClsid(Cursor at) {
  do {
    if (!at.TakeWhile(IsHexDigit)) return at.Unfinished(Token::Clsid);
  } while (at.Take(L"-"));
  at.TakeWhile([](wchar_t c) { return c == L'}'; });
  return at.Found(Token::Clsid);
}

TokenMatch MatchBlanks(Cursor at) {
  at.TakeWhile(IsBlank);
  if (!at.Take(L"_")) return at.Found(Form::Blanks);
  at.TakeWhile(IsBlank);
  return at.TakeLineBreak() ? at.Found(Form::Continuation) : at.Unfinished(Token::None);
}

}  // namespace

TokenMatch MatchToken(std::wstring_view text) {
  Cursor at(text);
  const wchar_t first = at.Peek();
  if (IsLetter(first)) return MatchName(at);
  if (IsBlank(first)) return MatchBlanks(at);
  if (IsDigit(first) || (first == L'.' && IsDigit(at.Peek(1)))) return MatchNumber(at);
  if (at.TakeLineBreak()) return at.Found(Token::Eol);
  if (!IsInLine(first)) return {Form::Token, Token::Eof, std::min<size_t>(text.size(), 1)};
  if (first == L'\'') return {Form::Comment, Token::None, LineLength(text)};
  if (at.Take(L"\"")) return MatchString(at);
  if (at.Take(L"&")) return MatchRadixNumber(at);
  if (at.Take(L"{")) return MatchClsid(at);
  if (at.Take(L".")) return at.Found(Token::Dot);
  if (at.Take(L"#")) return at.Found(Token::Sharp);
  for (const Token token : kOperators) {
    if (at.Take(TokenText(token))) return at.Found(token);
  }
  return {Form::Stray, Token::None, 1};
}

bool IsNameCharacter(wchar_t c) { return IsLetter(c) || IsDigit(c) || c == L'_'; }

size_t LineLength(std::wstring_view text) {
  return std::ranges::find_if_not(text, IsInLine) - text.begin();
}

}  // namespace talmic
