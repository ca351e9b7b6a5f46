// Runs the examples in the documents. One that promises neither output nor an
// error needs a user, and is only compiled.

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace talmic::test
