// Finds the call that an editor's caret stands in, by parsing the line up to the caret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talmic {

struct CallAtCaret {
  std::wstring name;
  int offset;  // of the name in the text
};

// The statement's call, or the innermost one whose argument list is still open. Nothing is known
// about the names in the text, and a text that is wrong before its end has no call.
std::optional<CallAtCaret> ParseFragment(std::wstring_view text);

}  // namespace talmic
