// The shapes of tokens. These rules know nothing but the text, so the compiler and the editor's
// colouring share them.
#pragma once

#include <string_view>

#include "core/token.h"

namespace talmic {

// What stands at the start of a text.
struct TokenMatch {
  enum class Form {
    Token,
    Blanks,
    Continuation,  // blanks, an underscore and a line break
    Comment,       // from an apostrophe up to the line break
    Unfinished,    // begins like a token and then breaks off, as a string without its closing quote
    Stray,         // one character that no token begins with
  };

  Form form;
  // For Form::Token, and for Unfinished what it would have been. Every keyword is still an Ident.
  Token token;
  size_t length;

  bool IsSkipped() const {
    return form == Form::Blanks || form == Form::Continuation || form == Form::Comment;
  }
};

// Takes the longest run that the rules allow and never goes back. An empty text is an Eof.
TokenMatch MatchToken(std::wstring_view text);

// Letters, digits and the underscore; everything beyond ASCII counts as a letter.
bool IsNameCharacter(wchar_t c);

// The number of characters before the first line break or end-of-text mark.
size_t LineLength(std::wstring_view text);

}  // namespace talmic
