// The scanner: turns text into the parser's tokens, entering names and literals on the way.
#pragma once

#include <string>
#include <string_view>

#include "core/symbols.h"

namespace talmic {

// One token where it stands in the text.
struct Lexeme {
  Token token = Token::Eol;
  std::wstring_view text;
  SymbolRecord* pSymbol = nullptr;  // the name or literal; for any other token, its terminal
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
  void Start(std::wstring_view text);
  bool AtEnd() const { return rest_.empty(); }

  // Scans the next token into Lookahead(); false after an error.
  bool Scan();
  // The same for the half-typed line of an editor: nothing is a lexical error, and only plain names
  // are looked up.
  bool ScanFragment();
  void Shift();

  const Lexeme& Lookahead() const { return lookahead_; }
  Lexeme& Current() { return current_; }  // the token shifted last
  const ScanError& Error() const { return error_; }
  int Line() const { return nParseLine_; }
  int Column() const { return lookahead_.text.data() - pLineStart_; }

  // With "(" as the lookahead: the token after the matching ")", or None when the line has none.
  Token TokenAfterParentheses();

  // The next name is a member of a Type, whatever else it means.
  void ExpectMemberName() { bDeclName_ = true; }
  // The same for the parameters of a Declare.
  void BeginParameters() { parameters_ = {.bExpectName = true}; }
  void ExpectParameterName(bool expect) { parameters_.bExpectName = expect; }

 private:
  // The parameter list of a Declare, as far as it has been read.
  struct ParameterList {
    bool bExpectName = false;
    bool bOptionalSeen = false;
    int nCount = 0;
  };

  void ScanText();
  void SkipLine();
  bool RunTokenAction();
  bool ScanIdentifier();
  bool ScanIdentifierTyped();
  bool ScanParameterName(std::wstring_view name);
  bool ScanInteger();
  bool ScanSharp();
  bool ScanString();
  void ScanDot();
  Token ClassifyName(SymbolRecord& name);
  bool MakeLabel();
  bool Enter(std::wstring_view text, Token kind);
  bool Fail(HRESULT hr, const wchar_t* detail = nullptr);

  SymbolTable& symbols_;
  std::wstring_view rest_;  // the text after the lookahead
  const wchar_t* pLineStart_ = nullptr;
  int nParseLine_ = 1;
  Lexeme current_;
  Lexeme lookahead_;
  ScanError error_;
  bool bAfterDot_ = false;
  bool bDeclName_ = false;
  ParameterList parameters_;
};

}  // namespace talmic
