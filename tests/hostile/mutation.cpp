/*
 * Damages scripts and compiled images at random while keeping much of their form. A script is
 * split into lines of words, with the signs and spaces between them kept as words too, so that
 * joining them gives the text back without its comments and empty lines. MutateOnce then changes a
 * line or some words, and MutateScript joins the result and may add statements that show what each
 * assignment left. For an image, the instructions are looked for first, and the changes are shared
 * out between them and the bytes before them. All chance comes from the Dice passed in.
 */
#include "tests/hostile/mutation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/vm/instruction.h"

namespace talmic::test {
namespace {

using Line = std::vector<std::string>;  // words, and what lies between them

// Words that can stand for one another.
const std::vector<Line> kFamilies = {
    {"0",           "1",
     "-1",          "2",
     "0.5",         "255",
     "256",         "32767",
     "-32768",      "32768",
     "65534",       "65535",
     "2147483647",  "(-2147483647 - 1)",
     "1e38",        "1e308",
     "-1e308",      "Sqr(-1)",
     "True",        "False",
     "Empty",       "Null",
     "Nothing",     "Err",
     "\"\"",        "\"12\"",
     "\"text\"",    "Chr(0)",
     "\"#,##0%\"",  "\">@;@\"",
     "Space(5000)", "#1/2/2003#",
     "CSng(1.5)",   "CVErr(5)",
     "Array()",     "Array(1, \"a\", Array(2))"},
    {"+", "-", "*", "/", "^", "&", "Mod", "And", "Or", "Xor", "Eqv", "Imp", "Is", "=", "<", ">"},
    {"Integer", "Long", "Single", "Double", "Currency", "Date", "String", "String * 3", "Object",
     "Boolean", "Variant", "Byte"},
    {"Dim", "Static", "ReDim", "ReDim Preserve", "Erase", "Global", "Const", "Print", "Set",
     "Call"},
    {"ByVal", "ByRef", "Optional"},
    {"GoTo", "GoSub", "Resume"},
};

const char* const kStatements[] = {
    "On Error Resume Next", "On Error GoTo 0", "Resume Next", "Return", "Exit Sub", "Exit For",
    "Err.Raise 5",          "Option Base 1",   "End"};

// The cast is needed because isalnum is undefined for negative values, which bytes above 127 are
// where char is signed.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

Line SplitWords(const std::string& text) {
  Line words;
  // An apostrophe outside a text begins a comment, so the line ends there. No word is ever empty,
  // and other code reads word[0] on the strength of that.
  for (size_t at = 0; at < text.size() && text[at] != '\'';) {
    size_t end = at + 1;
    // A quoted text is one word, quotes included. Without a closing quote, find returns npos,
    // which min turns into the last position, so the word runs to the end of the line.
    if (text[at] == '"') end = std::min(text.find('"', end), text.size() - 1) + 1;
    while (IsWordCharacter(text[at]) && end < text.size() && IsWordCharacter(text[end])) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<Line> SplitLines(const std::string& script) {
  std::vector<Line> lines;
  std::istringstream in(script);
  for (std::string text; std::getline(in, text);) {
    if (Line line = SplitWords(text); !line.empty()) lines.push_back(std::move(line));
  }
  // Lines and words are picked from the result without a test, so there is always at least one of
  // each.
  if (lines.empty()) lines.push_back({" "});
  return lines;
}

// A word of the same family; for a name, another that begins in the same case, as the scripts keep
// variables in lower case and built-ins in upper.
std::string Relative(Dice& dice, const std::string& word, const std::vector<Line>& lines) {
  const auto first = static_cast<unsigned char>(word[0]);
  if (std::isdigit(first) || first == '"') return dice.Pick(kFamilies[0]);
  for (const Line& family : kFamilies) {
    if (std::ranges::count(family, word)) return dice.Pick(family);
  }
  if (std::islower(first) && dice.OneIn(4)) return dice.Pick(kFamilies[0]);
  // Spaces and signs outside the families skip this loop and come back unchanged, as does a name
  // with no match in 20 tries.
  for (int attempt = 0; attempt < 20 && std::isalpha(first); ++attempt) {
    const std::string& other = dice.Pick(dice.Pick(lines));
    const auto start = static_cast<unsigned char>(other[0]);
    // The negations reduce both results to true or false, as islower may return any nonzero
    // number.
    if (std::isalpha(start) && !std::islower(start) == !std::islower(first)) return other;
  }
  return word;
}

void MutateOnce(Dice& dice, std::vector<Line>& lines, const std::vector<Line>& other) {
  // Inserting or erasing makes `line` and `word` invalid, so each case changes the list last and
  // then leaves.
  const auto line = lines.begin() + dice.Below(lines.size());
  std::string& word = (*line)[dice.Below(line->size())];
  switch (dice.Below(16)) {
    case 0:
      if (lines.size() > 1) lines.erase(line);
      break;
    case 1:
      lines.insert(line, Line(dice.Pick(lines)));
      break;
    case 2:
      lines.insert(line, dice.Pick(other));
      break;
    case 3:
      std::swap(*line, lines[dice.Below(lines.size())]);
      break;
    case 4:
      lines.insert(line, SplitWords(dice.Pick(kStatements)));
      break;
    case 5:
      // The single character is 1 to 255, never 0, which would end the text for exports that take
      // a plain string.
      word = dice.OneIn(2) ? dice.Pick(dice.Pick(other)) : std::string(1, 1 + dice.Below(255));
      break;
    case 6:
      word = Relative(dice, word, other);
      break;
    default:
      // Nine of the sixteen numbers end up here, so the commonest damage is to swap about a fifth
      // of a line's words for related ones.
      for (std::string& each : *line) {
        if (dice.OneIn(5)) each = Relative(dice, each, lines);
      }
  }
}

// The instructions are the image's last part, and follow their count and size.
size_t FindInstructions(const std::string& image, size_t& count) {
  for (size_t at = 0; at + 6 <= image.size(); ++at) {
    uint16_t n;
    uint32_t bytes;
    // Copied, as the position may not be aligned for these types.
    std::memcpy(&n, &image[at], sizeof n);
    std::memcpy(&bytes, &image[at + 2], sizeof bytes);
    count = n;
    // The first place where the size equals the count times the size of an instruction, and where
    // that many bytes still follow, is taken. The result is the offset of the first instruction.
    if (n > 0 && bytes == n * sizeof(Instruction) && at + 6 + bytes <= image.size()) return at + 6;
  }
  // The loop has left the last number it tried in `count`, so it is reset to tell the caller that
  // nothing was found.
  return count = 0;
}

// Opcodes and operands are taken from other instructions, so that most of them pass the reader.
void MutateInstruction(Dice& dice, char* code, size_t count) {
  constexpr size_t kFields = 5;  // opcode, three operands, line
  const auto field = [&](size_t index) {
    return code + dice.Below(count) * sizeof(Instruction) + index * sizeof(uint16_t);
  };
  const size_t index = dice.Below(kFields);
  char* const target = field(index);
  uint16_t value;
  // Mostly the same field of another instruction, so an opcode is replaced by an opcode. One time
  // in three the value stays its own, to be shifted by up to 3 below or left as it is.
  std::memcpy(&value, dice.OneIn(3) ? target : field(dice.OneIn(4) ? dice.Below(kFields) : index),
              sizeof value);
  if (dice.OneIn(3)) value += dice.Below(7) - 3;
  if (dice.OneIn(10)) value = dice.Below(200);
  std::memcpy(target, &value, sizeof value);
}

// What a line assigns to when it begins with a variable or a field, as in x = 1 or r.x = 1;
// otherwise empty.
std::string AssignedIn(const Line& line) {
  auto word =
      std::ranges::find_if(line, [](const std::string& w) { return w != " " && w != "\t"; });
  const auto isName = [&] { return word != line.end() && std::islower((*word)[0]); };
  if (!isName()) return "";
  std::string target = *word++;
  if (word != line.end() && *word == "." && ++word != line.end() && IsWordCharacter((*word)[0])) {
    target += "." + *word++;
  }
  while (word != line.end() && *word == " ") ++word;
  // A line that ends in "_" goes on in the next one, and a Print put after it would split the
  // statement. For a(1) = 2, "(" follows the name, so the result is empty.
  const bool assigns = word != line.end() && *word == "=" && line.back() != "_";
  return assigns ? target : "";
}

}  // namespace

std::string MutateScript(Dice& dice, const std::string& script, const std::string& other) {
  std::vector<Line> lines = SplitLines(script);
  const std::vector<Line> otherLines = SplitLines(other);
  for (size_t rounds = 1 + dice.Below(4); rounds > 0; --rounds) MutateOnce(dice, lines, otherLines);

  // Going on after errors lets the rest of the script work on what they left.
  const bool carriesOn = dice.OneIn(2);
  std::string text = carriesOn && !script.starts_with("Sub") ? "On Error Resume Next\n" : "";
  for (const Line& line : lines) {
    for (const std::string& word : line) text += word;
    text += '\n';
    // A run that goes on after errors shows what each assignment left, not only the end.
    if (const std::string target = carriesOn ? AssignedIn(line) : ""; !target.empty()) {
      text += "Print \"=\"; VarType(" + target + "); " + target + "\n";
    }
    // Put inside each procedure as well, so that errors there are also passed over.
    if (carriesOn && (line[0] == "Sub" || line[0] == "Function")) text += "On Error Resume Next\n";
  }
  return dice.OneIn(50) ? text.substr(0, dice.Below(text.size())) : text;
}

std::vector<std::string> NamesIn(const std::string& script) {
  std::vector<std::string> names;
  for (const Line& line : SplitLines(script)) {
    std::ranges::copy_if(line, std::back_inserter(names),
                         [](const std::string& word) { return IsWordCharacter(word[0]); });
  }
  return names;
}

std::string MutateImage(Dice& dice, std::string image) {
  const uint8_t edges[] = {0, 1, 2, 3, 8, 9, 12, 29, 0x20, 0x40, 0x7F, 0x80, 90, 92, 0xFE, 0xFF};
  size_t count = 0;
  const size_t code = FindInstructions(image, count);

  for (size_t rounds = 1 + dice.Below(3); rounds > 0; --rounds) {
    // Drawn from the bytes before the instructions if these were found, otherwise from the whole
    // image, which must not be empty.
    char& byte = image[dice.Below(count ? code : image.size())];
    if (count && !dice.OneIn(3)) {
      MutateInstruction(dice, &image[code], count);
    } else {
      byte = dice.OneIn(2)   ? dice.Pick(edges)
             : dice.OneIn(2) ? byte + dice.Below(5) - 2
                             : dice.Any();
    }
  }
  // Taking out up to 7 bytes moves all that follows, so later counts and sizes are read from the
  // wrong place.
  if (dice.OneIn(50)) image.erase(dice.Below(image.size()), dice.Below(8));
  return image;
}

}  // namespace talmic::test
