// Runs every script below this folder. tests/support/language_case.h says how they are written.

#include "tests/support/language_case.h"

namespace talmic::test {
namespace {

using Language = testing::TestWithParam<LanguageCase>;

TEST_P(Language, Script) { EXPECT_TRUE(GetParam().Run()); }

INSTANTIATE_TEST_SUITE_P(, Language, testing::ValuesIn(FindLanguageCases()), LanguageCaseName);

}  // namespace
}  // namespace talmic::test
