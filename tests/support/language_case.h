// The language tests: scripts under tests/language/ that say in comments what they must do.
//
//     Print 1 + 1        ' prints: 2
//     Print 1 / 0        ' error: 11
//     GoTo Nowhere       ' compile error: Label not defined
//     ' options: 0x10
//
// The `prints` comments, in the order of the file, are the lines of output; blanks at their ends
// do not count. An `error` comment stands on each line whose run-time error reaches the host, a
// `compile error` comment on the line reported, with a part of the message. `options` gives bits
// for talSetOption.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/script.h"

namespace talmic::test {

struct LanguageCase {
  std::string name;  // Such as "arrays_redim" for arrays/redim.tb.
  std::string path;
  DWORD options = 0;
  std::vector<std::string> prints;
  std::set<std::pair<int, int>> errors;  // Line and number.
  std::string compileError;
  int compileErrorLine = 0;

  // Compiles the file in `script`, which was made with `options`.
  HRESULT Compile(Script& script) const;

  // Whether `script`, whose compile or run ended with `result`, did what the comments say.
  testing::AssertionResult Check(const Script& script, HRESULT result) const;

  // Compiles, runs and checks in a context of its own.
  testing::AssertionResult Run() const;
};

LanguageCase ReadLanguageCase(const std::string& name, const std::string& path);

// Every case, in the order of their names.
std::vector<LanguageCase> FindLanguageCases();

// For INSTANTIATE_TEST_SUITE_P.
std::string LanguageCaseName(const testing::TestParamInfo<LanguageCase>& info);
void PrintTo(const LanguageCase& test, std::ostream* out);

}  // namespace talmic::test
