/*
 * Turns the comments of a script file into expectations and compares a run with them.
 * ReadLanguageCase scans the file line by line and fills a LanguageCase; Run then compiles and
 * executes the same file in a new Script and hands the final HRESULT to Check. Check looks at the
 * heap first, then either at the compile error alone or at the run-time errors followed by the
 * output. The first mismatch found becomes the failure message.
 */
#include "tests/support/language_case.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace talmic::test {
namespace {

namespace fs = std::filesystem;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// For a text of nothing but blanks the search gives npos, and npos + 1 is 0, so the whole text is
// erased.
std::string TrimEnd(std::string text) { return text.erase(text.find_last_not_of(" \t\r") + 1); }

// What follows `' label:` and one blank.
std::optional<std::string> Comment(const std::string& line, const std::string& label) {
  // The quote is part of the marker, so `' compile error:` is not taken for an `error` comment.
  const std::string marker = "' " + label + ":";
  const size_t start = line.find(marker);
  if (start == line.npos) return std::nullopt;
  // A line that is just `' prints:` has 9 characters, and 0 + 9 + 1 is 10, where substr would
  // throw. The minimum gives an empty text instead, which expects an empty line of output.
  return TrimEnd(line.substr(std::min(start + marker.size() + 1, line.size())));
}

std::vector<std::string> OutputLines(const Script& script) {
  std::vector<std::string> lines;
  for (const std::string& message : script.printed) {
    // The added line end makes an empty message count as one empty line; a message of "a\nb" gives
    // two lines.
    std::istringstream in(message + '\n');
    for (std::string line; std::getline(in, line);) lines.push_back(TrimEnd(line));
  }
  return lines;
}

AssertionResult CheckCompileError(const LanguageCase& test, const Script& script, HRESULT result) {
  const ReportedError error = script.LastError();
  const bool placed = error.line == test.compileErrorLine || error.line == 0;
  const bool worded = error.message.find(test.compileError) != std::string::npos;
  if (FAILED(result) && error.number == 0 && placed && worded) return AssertionSuccess();
  return AssertionFailure() << "expected \"" << test.compileError << "\" on line "
                            << test.compileErrorLine << ", got: " << error;
}

AssertionResult CheckErrors(const LanguageCase& test, const Script& script, HRESULT result) {
  // Reports are looked up in the full set and ticked off in this copy, so an error raised
  // repeatedly in a loop needs just one comment.
  auto missing = test.errors;
  for (const ReportedError& error : script.errors) {
    const std::pair place(error.line, error.number);
    if (!test.errors.contains(place)) return AssertionFailure() << "unexpected: " << error;
    missing.erase(place);
  }
  if (!missing.empty()) {
    const auto [line, number] = *missing.begin();
    return AssertionFailure() << "line " << line << " did not raise error " << number;
  }
  // With no errors expected, getting this far means that none was reported either, so a failed
  // result has nothing to explain it.
  if (FAILED(result) && test.errors.empty()) {
    return AssertionFailure() << "failed silently with " << static_cast<DWORD>(result);
  }
  return AssertionSuccess();
}

AssertionResult CheckOutput(const LanguageCase& test, const Script& script) {
  const std::vector<std::string> lines = OutputLines(script);
  const auto [wanted, got] = std::ranges::mismatch(test.prints, lines);
  if (wanted == test.prints.end() && got == lines.end()) return AssertionSuccess();
  return AssertionFailure() << "output line " << got - lines.begin() + 1 << " is "
                            << (got == lines.end() ? "missing" : '"' + *got + '"') << ", expected "
                            << (wanted == test.prints.end() ? "none" : '"' + *wanted + '"');
}

}  // namespace

HRESULT LanguageCase::Compile(Script& script) const {
  const HRESULT hr = talAddFileA(script, path.c_str());
  return FAILED(hr) ? hr : talCompile(script);
}

AssertionResult LanguageCase::Check(const Script& script, HRESULT result) const {
  // A text freed twice, or written past its end, shows here before it brings the host down.
  if (!HeapValidate(GetProcessHeap(), 0, nullptr)) {
    return AssertionFailure() << "the process heap is damaged";
  }
  if (compileErrorLine) return CheckCompileError(*this, script, result);
  const AssertionResult raised = CheckErrors(*this, script, result);
  return raised ? CheckOutput(*this, script) : raised;
}

AssertionResult LanguageCase::Run() const {
  Script script(options);
  const HRESULT compiled = Compile(script);
  return Check(script, FAILED(compiled) ? compiled : talExecute(script));
}

LanguageCase ReadLanguageCase(const std::string& name, const std::string& path) {
  LanguageCase test{.name = name, .path = path};
  // GoogleTest accepts only letters, digits and underscores in the names of parameterized tests.
  std::ranges::replace_if(
      test.name, [](char c) { return !std::isalnum(c); }, '_');

  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto text = Comment(line, "prints")) test.prints.push_back(*text);
    if (const auto text = Comment(line, "error")) test.errors.emplace(number, std::stoi(*text));
    // Base 0 lets the prefix decide, so 0x10 gives 16. Several `options` comments add up their
    // bits.
    if (const auto text = Comment(line, "options")) test.options |= std::stoul(*text, nullptr, 0);
    if (const auto text = Comment(line, "compile error")) {
      test.compileError = *text;
      test.compileErrorLine = number;
    }
  }
  return test;
}

std::vector<LanguageCase> FindLanguageCases() {
  const fs::path root = TALMIC_SOURCE_DIR "/tests/language";
  std::vector<LanguageCase> cases;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".tb") continue;
    const fs::path name = entry.path().lexically_relative(root).replace_extension();
    cases.push_back(ReadLanguageCase(name.string(), entry.path().string()));
  }
  // Directory iteration has no specified order; sorting keeps the order of the tests stable.
  std::ranges::sort(cases, {}, &LanguageCase::name);
  return cases;
}

std::string LanguageCaseName(const testing::TestParamInfo<LanguageCase>& info) {
  return info.param.name;
}

void PrintTo(const LanguageCase& test, std::ostream* out) { *out << test.path; }

}  // namespace talmic::test
