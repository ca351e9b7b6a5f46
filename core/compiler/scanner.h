// The scanner: turns text into the parser's tokens, entering names and literals on the way.
#pragma once

#include <optional>
#include <string_view>

#include "core/symbols.h"

namespace talmic {

// One token where it stands in the text.
struct Lexeme {
  Token token = Token::Eol;
  std::wstring_view text;
  SymbolRecord* pSymbol = nullptr;  // the name or literal; for any other token, its terminal

  // The type that a name's suffix gives it; VT_EMPTY without one.
  VARTYPE Suffix() const {
    return text.empty() ? VARTYPE{VT_EMPTY} : TypeCharToVarType(text.back());
  }
};

// Why the scanner stopped.
struct ScanError {
  HRESULT hr = S_OK;
  const wchar_t* detail = nullptr;
};

// What a token is depends on the declarations before it, on the token before it and on what the
// grammar has announced. So every token must be handed to Shift, after the reductions that it
// causes and before the next one is scanned.
class Scanner {
 public:
  explicit Scanner(SymbolTable& symbols);

  // Starts on a source piece, which must outlive the scan. Its last line needs no line break.
  void Start(std::wstring_view text, int piece = 0);

  // Scans the next token into Lookahead(); false after an error.
  bool Scan();
  // The same for the half-typed line of an editor: nothing is a lexical error, literals and names
  // with a suffix are not entered, and every Rem is a token.
  bool ScanFragment();
  void Shift();

  const Lexeme& Lookahead() const { return m_lookahead; }
  Lexeme& Current() { return m_current; }  // the token shifted last
  SymbolTable& Symbols() { return m_symbols; }
  const ScanError& Error() const { return m_error; }
  int Line() const { return m_nParseLine; }
  int Piece() const { return m_nPiece; }
  int Column() const { return m_lookahead.text.data() - m_pLineStart; }

  // With "(" as the lookahead: the token after the matching ")", or None when the line has none.
  Token TokenAfterParentheses() const;

  // The next name is a member of a Type, whatever else it means.
  void ExpectMemberName() { m_bDeclName = true; }
  // The same for the parameter names of a Declare.
  void BeginParameters() { m_parameters.emplace(); }
  void EndParameters() { m_parameters.reset(); }

 private:
  // The parameter list of a Declare, as far as it has been read.
  struct ParameterList {
    bool bOptionalSeen = false;
    int nCount = 0;
  };

  void ScanText();
  void SkipLine();
  void Become(Token token);
  bool RunTokenAction();
  bool ScanIdentifier();
  bool ScanIdentifierTyped();
  bool ExpectsParameterName() const;
  bool ScanParameterWord(std::wstring_view word);
  bool ScanInteger();
  bool ScanSharp();
  bool ScanString();
  void ScanDot();
  bool ClassifyName();
  bool MakeLabel();
  bool Enter(std::wstring_view text, Token kind);
  bool Fail(HRESULT hr, const wchar_t* detail = nullptr);

  SymbolTable& m_symbols;
  std::wstring_view m_rest;  // the text after the lookahead
  const wchar_t* m_pLineStart = nullptr;
  int m_nPiece = 0;
  int m_nParseLine = 1;
  Lexeme m_current;
  Lexeme m_lookahead;
  ScanError m_error;
  bool m_bDeclName = false;
  std::optional<ParameterList> m_parameters;
};

}  // namespace talmic
