// A script context for tests, driven through the DLL's exports. All text is in the ANSI code page.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "talmic.h"

namespace talmic::test {

// What the output callback was told of an error.
struct ReportedError {
  HRESULT hresult = S_OK;
  int kind = 0;
  int number = 0;
  int piece = 0;
  int line = 0;
  int column = 0;
  int length = 0;
  bool onError = false;
  std::string detail;
  std::string message;
};
std::ostream& operator<<(std::ostream& out, const ReportedError& error);

// Owns a context and collects what it prints and reports. It converts to the handle, so any export
// takes it. The context's user parameter and ANSI output callback are in use.
class Script {
 public:
  explicit Script(DWORD options = 0, HWND owner = nullptr);
  Script(const Script&) = delete;
  ~Script() { Free(); }

  operator TalContext() const { return m_context; }

  // The owner of `context`, for a test's own callbacks.
  static Script& Of(TalContext context);

  // Adds `text` as a piece and compiles.
  HRESULT Compile(const std::string& text);

  // Compiles `text` and, when that succeeds, executes it.
  HRESULT Run(const std::string& text);

  // Frees the context before the end of the scope.
  void Free();

  // The lines printed so far, joined by "\n".
  std::string Output() const;

  // The error reported last; all zeros when there was none.
  ReportedError LastError() const { return errors.empty() ? ReportedError{} : errors.back(); }

  std::vector<std::string> printed;
  size_t nPrinted = 0;            // characters, a line's end counting as one
  size_t nMaxPrinted = SIZE_MAX;  // of those that `printed` keeps
  std::vector<ReportedError> errors;
  ErrorAction errorAction = TAL_ACTION_CONTINUE;  // The answer to every error.

 private:
  TalContext m_context = nullptr;
};

// For writing long scripts.
std::string Repeated(const std::string& text, int count);

// Runs `text` in a new context and gives its output. Any error fails the test.
std::string Printed(const std::string& text);

// Runs `text` in a new context and gives the error that it reported last.
ReportedError ErrorOf(const std::string& text);

}  // namespace talmic::test
