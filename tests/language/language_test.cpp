// Runs every script below this folder. tests/support/language_case.h says how they are written.

#include <thread>

#include "tests/support/language_case.h"

namespace talmic::test {
namespace {

using Language = testing::TestWithParam<LanguageCase>;

TEST_P(Language, Script) { EXPECT_TRUE(GetParam().Run()); }

INSTANTIATE_TEST_SUITE_P(, Language, testing::ValuesIn(FindLanguageCases()), LanguageCaseName);

TEST(Threads, EightRunEveryScriptTogether) {
  const std::vector<LanguageCase> cases = FindLanguageCases();
  std::vector<std::jthread> threads(8);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      CoInitialize(nullptr);
      for (const LanguageCase& test : cases) EXPECT_TRUE(test.Run()) << test.path;
      CoUninitialize();
    });
  }
}

}  // namespace
}  // namespace talmic::test
