// Splits a text into the tokens of a source block: words and quoted runs between white space and
// comments. These only give the debugger places to name; the compiler has its own scanner.
#pragma once

#include <optional>
#include <string_view>

#include "scripting/token.h"

namespace talmic {

class TokenSplitter {
 public:
  struct Token {
    std::wstring_view text;  // without its quotes
    TokenPlace place;        // with them
  };

  explicit TokenSplitter(std::wstring_view text) : m_text(text) {}

  // Nothing at the end of the text.
  std::optional<Token> Next();

 private:
  void SkipBlanksAndComments();
  size_t Find(std::wstring_view characters, size_t from) const;

  std::wstring_view m_text;
  size_t m_offset = 0;
  ULONG m_line = 1;
  ULONG m_column = 1;
};

// A Long when the text converts to one, otherwise the text. Throws std::bad_alloc.
OwnedVariant TokenValue(std::wstring_view text);

}  // namespace talmic
