// Runs the examples in the documents. One that promises neither output nor an
// error needs a user, and is only compiled.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/token.h"
#include "tests/support/language_case.h"

namespace talmic::test {
namespace {

// Each example follows as many empty lines as put it on the lines that it has in the page.
std::vector<std::string> ExamplesOf(const std::string& page) {
  std::vector<std::string> examples;
  std::ifstream in(TALMIC_SOURCE_DIR "/" + page);
  bool inExample = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.starts_with("```")) {
      inExample = line == "```basic";
      if (inExample) examples.emplace_back(number, '\n');
    } else if (inExample) {
      examples.back() += line + '\n';
    }
  }
  return examples;
}

TEST(Documentation, ExamplesDoWhatTheySay) {
  const std::string path = "documentation_example.tb";
  for (const std::string page :
       {"README.md", "ARCHITECTURE.md", "docs/language.md", "docs/builtins.md"}) {
    const std::vector<std::string> examples = ExamplesOf(page);
    EXPECT_FALSE(examples.empty()) << page;
    for (const std::string& example : examples) {
      SCOPED_TRACE(page + ":" + std::to_string(example.find_first_not_of('\n')));
      std::ofstream(path) << example;
      const LanguageCase test = ReadLanguageCase(page, path);
      if (test.prints.empty() && test.errors.empty()) {
        Script script;
        EXPECT_EQ(test.Compile(script), S_OK) << script.LastError();
      } else {
        EXPECT_TRUE(test.Run());
      }
    }
  }
  std::filesystem::remove(path);
}

// The README shows the whole of the embedding example, which the tests build and run.
TEST(Documentation, ShowsTheEmbeddingExampleAsItIs) {
  std::ifstream readme(TALMIC_SOURCE_DIR "/README.md");
  std::string shown, line;
  while (std::getline(readme, line) && line != "```c") continue;
  while (std::getline(readme, line) && line != "```") shown += line + '\n';
  std::ifstream example(TALMIC_SOURCE_DIR "/examples/embed.c");
  EXPECT_EQ(shown, std::string(std::istreambuf_iterator<char>(example), {}));
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  return lower;
}

// The words in backticks of the paragraph that follows the one that begins with `lead`.
std::set<std::string> ListAfter(const std::string& page, std::string_view lead) {
  std::ifstream in(TALMIC_SOURCE_DIR "/" + page);
  std::string line;
  while (std::getline(in, line) && !line.starts_with(lead)) continue;
  while (std::getline(in, line) && !line.empty()) continue;
  std::set<std::string> words;
  while (std::getline(in, line) && !line.empty()) {
    for (size_t open = line.find('`'); open != line.npos; open = line.find('`', open + 1)) {
      const size_t close = line.find('`', open + 1);
      words.insert(line.substr(open + 1, close - open - 1));
      open = close;
    }
  }
  return words;
}

TEST(Documentation, ListsTheKeywordsThatCannotBeNames) {
  const std::set<std::string> listed = ListAfter("docs/language.md", "The keywords cannot name");
  std::set<std::string> listedLower, keywords;
  for (const std::string& word : listed) listedLower.insert(Lower(word));
  for (const std::wstring_view text : kTokenTexts) {
    if (iswalpha(text[0])) keywords.insert(Lower(std::string(text.begin(), text.end())));
  }
  std::vector<std::string> unlisted, notKeywords;
  std::ranges::set_difference(keywords, listedLower, std::back_inserter(unlisted));
  std::ranges::set_difference(listedLower, keywords, std::back_inserter(notKeywords));
  EXPECT_EQ(unlisted, std::vector<std::string>());
  EXPECT_EQ(notKeywords, std::vector<std::string>());

  for (const std::string& word : listed) {
    Script script;
    EXPECT_EQ(script.Compile("Dim " + word + "\n"), E_SCRIPT_SYNTAX) << word;
    EXPECT_EQ(script.LastError().detail, word);
  }
}

}  // namespace
}  // namespace talmic::test
