// The colour class of a token, by the token rules and the keywords that the editor knows.

#include "core/compiler/token_classifier.h"

#include <algorithm>

#include "core/compiler/token_rules.h"
#include "core/symbols.h"

namespace talmic {
namespace {

using Form = TokenMatch::Form;

// Not every reserved word is coloured.
constexpr Token kColoredKeywords[] = {
    Token::Close,   Token::Dialog,   Token::Get,      Token::Input,  Token::Name,    Token::Open,
    Token::Print,   Token::Put,      Token::ReDim,    Token::Seek,   Token::String,  Token::Write,
    Token::As,      Token::ByRef,    Token::ByVal,    Token::End,    Token::GoTo,    Token::Not,
    Token::Object,  Token::Optional, Token::Rem,      Token::Resume, Token::Or,      Token::And,
    Token::Mod,     Token::Sub,      Token::Function, Token::Global, Token::Const,   Token::Type,
    Token::Option,  Token::Base,     Token::Explicit, Token::Begin,  Token::Public,  Token::Private,
    Token::If,      Token::Then,     Token::Else,     Token::Call,   Token::Do,      Token::Until,
    Token::Loop,    Token::While,    Token::Set,      Token::Let,    Token::Line,    Token::On,
    Token::Error,   Token::Next,     Token::For,      Token::Access, Token::Stop,    Token::Wend,
    Token::With,    Token::Caption,  Token::Output,   Token::Append, Token::Read,    Token::Declare,
    Token::Lib,     Token::Alias,    Token::Dim,      Token::Static, Token::To,      Token::Each,
    Token::In,      Token::Step,     Token::Select,   Token::Case,   Token::Nothing, Token::Exit,
    Token::Integer, Token::Long,     Token::Single,   Token::Double, Token::Boolean, Token::Variant,
    Token::Byte,    Token::Any};

ColorToken ClassifyWord(std::wstring_view text, size_t length) {
  const auto keyword = std::ranges::find_if(kColoredKeywords, [&](Token candidate) {
    return IsSameName(TokenText(candidate), text.substr(0, length));
  });
  if (keyword == std::end(kColoredKeywords)) return {.length = length, .isName = true};
  if (*keyword == Token::Rem) return {LineLength(text), ColorClass::Comment, Token::Rem};
  return {length, ColorClass::Keyword, *keyword};
}

size_t MemberLength(std::wstring_view afterDot) {
  const TokenMatch member = MatchToken(afterDot);
  return member.token == Token::Ident || member.token == Token::Identifier ? member.length : 0;
}

}  // namespace

ColorToken ScanColorToken(std::wstring_view text) {
  const TokenMatch match = MatchToken(text);
  if (match.form == Form::Stray) return {.isValid = false};
  if (match.form == Form::Comment) return {match.length, ColorClass::Comment};
  if (match.form != Form::Token) return {match.length};
  switch (match.token) {
    case Token::Ident:
      return ClassifyWord(text, match.length);
    case Token::Hex:
    case Token::IntegerLiteral:
    case Token::RealLiteral:
      return {match.length, ColorClass::Number};
    case Token::StringLiteral:
      return {match.length, ColorClass::String};
    case Token::Dot:
      return {match.length + MemberLength(text.substr(match.length))};
    default:
      return {match.length};
  }
}

}  // namespace talmic
