// Sorts text into colour classes, for the editor and for debuggers. It knows no declarations.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/token.h"

namespace talmic {

// Hosts see these numbers: they index the editor's colour table.
enum class ColorClass : uint16_t { Other, Keyword, Comment, Function, As, Number, String };

struct ColorToken {
  size_t length = 1;
  // Never Function or As, which are the callers' to tell.
  ColorClass colorClass = ColorClass::Other;
  Token keyword = Token::None;  // of a Keyword, and Rem; TokenText gives its canonical spelling
  bool isName = false;          // a plain name that is no keyword, and so perhaps a function
  bool isValid = true;          // false for a character that starts no token
};

// The first token of a text that is not empty. A comment runs to the end of its line, and a dot
// takes the member name after it along.
ColorToken ScanColorToken(std::wstring_view text);

}  // namespace talmic
