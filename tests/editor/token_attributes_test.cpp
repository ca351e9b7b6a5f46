// talGetAttributes, as a host that colours scripts itself uses it.
#include <gtest/gtest.h>

#include <string>

#include "talmic.h"

namespace talmic::test {
namespace {

// The defaults are what a token without a name, index or syntax gives, so a case lists only what
// differs.
struct Found {
  WORD tokenClass;
  WORD length;
  std::string name = "";
  DWORD index = 0;
  std::string syntax = "";
  HRESULT hr = S_OK;

  bool operator==(const Found&) const = default;
};

// Lets a failed comparison print its values instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << found.tokenClass << '|' << found.length << '|' << found.name << '|' << found.index
             << '|' << found.syntax << '|' << found.hr;
}

Found Attributes(std::string_view text) {
  Found found{};
  const char* name = nullptr;
  const char* syntax = nullptr;
  found.hr = talGetAttributes(text.data(), text.size(), &found.tokenClass, &found.length, &name,
                              &found.index, &syntax);
  // The call may leave these pointers null, and a std::string can't be made from null.
  found.name = name ? name : "";
  found.syntax = syntax ? syntax : "";
  return found;
}

TEST(TokenAttributes, ClassifyTheFirstToken) {
  // A comment runs to the line break but not over it, so "' a" has length 3. In the string a
  // doubled quote doesn't end the token and the apostrophe starts no comment, which gives 8. The
  // view of "Dimension" is cut to 3 characters, so the given length counts and not the terminator.
  // Even the syntax error reports a length.
  const std::pair<std::string_view, Found> cases[] = {
      {"redim a", {TAL_TOKEN_KEYWORD, 5, "ReDim", 24}},
      {"as Long", {TAL_TOKEN_AS, 2, "As", 28}},
      {"rem a b", {TAL_TOKEN_COMMENT, 7}},
      {"' a\r\nb", {TAL_TOKEN_COMMENT, 3}},
      {"msgbox 1", {TAL_TOKEN_FUNCTION, 6, "MsgBox", 46, "MsgBox Prompt, [Buttons[, Title]]"}},
      {"datevalue(",
       {TAL_TOKEN_FUNCTION, 9, "DateValue", 0, "DateValue( ByVal Date As Date ) As Date"}},
      {"remark", {TAL_TOKEN_OTHER, 6}},
      {".Print 1", {TAL_TOKEN_OTHER, 6}},
      {"\"a\"\"' b\" c", {TAL_TOKEN_OTHER, 8}},
      {"\r\nDim", {TAL_TOKEN_OTHER, 2}},
      {std::string_view("Dimension", 3), {TAL_TOKEN_KEYWORD, 3, "Dim", 113}},
      {"@a", {TAL_TOKEN_OTHER, 1, "", 0, "", E_SCRIPT_SYNTAX}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Attributes(text), expected) << text;
}

TEST(TokenAttributes, NeedATextButNotTheLastTwoResults) {
  WORD tokenClass, length;
  const char* name;
  EXPECT_EQ(talGetAttributes("Mid", 3, &tokenClass, &length, &name, nullptr, nullptr), S_OK);
  // The last two results may be null, but a text of no characters is refused.
  EXPECT_EQ(talGetAttributes("", 0, &tokenClass, &length, &name, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace talmic::test
