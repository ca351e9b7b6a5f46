/*
 * Runs script text through the DLL's exports and records what comes back. The constructor stores
 * the Script's address as the context's user parameter and registers Collect, which finds the
 * Script again through Of and appends to `printed` or `errors`. Printed and ErrorOf wrap a whole
 * run in a temporary Script and return copies of what it recorded.
 */
#include "tests/support/script.h"

#include <gtest/gtest.h>

#include <utility>

namespace talmic::test {
namespace {

std::string TextOrEmpty(const char* text) { return text ? text : ""; }

ErrorAction CALLBACK Collect(ErrorRecord* record) {
  Script& script = Script::Of(record->context);
  if (record->kind == TAL_KIND_MESSAGE) {
    std::string line = TextOrEmpty(record->messageA);
    script.nPrinted += line.size() + 1;
    // The count goes on for lines that are dropped, so the notice is added once, by the line that
    // crosses the limit. With a limit of 10 and lines of 5 characters the totals are 6, 12 and 18:
    // the first is kept, the second gives the notice (12 - 6 is within 10), the third gives
    // nothing (18 - 6 is not).
    if (script.nPrinted <= script.nMaxPrinted) {
      script.printed.push_back(std::move(line));
    } else if (script.nPrinted - line.size() - 1 <= script.nMaxPrinted) {
      script.printed.push_back("(the rest is not kept)");
    }
    return TAL_ACTION_CONTINUE;
  }
  script.errors.push_back({.hresult = record->hresult,
                           .kind = record->kind,
                           .number = record->number,
                           .piece = record->piece,
                           .line = static_cast<int>(record->line),
                           .column = record->column,
                           .length = record->length,
                           .onError = record->onError != FALSE,
                           .detail = TextOrEmpty(record->detailA),
                           .message = TextOrEmpty(record->messageA)});
  return script.errorAction;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ReportedError& error) {
  // Back to decimal, since std::hex would stick to the caller's stream.
  return out << error.message << " (number " << error.number << ", 0x" << std::hex << error.hresult
             << std::dec << ")";
}

Script::Script(DWORD options, HWND owner) {
  EXPECT_EQ(talCreateContextA("Test", nullptr, owner, &m_context), S_OK);
  // Set before the callback is registered, because Collect turns this parameter into a Script
  // without a check.
  talSetUserParam(m_context, reinterpret_cast<DWORD_PTR>(this));
  talRegisterOutputCallbackA(m_context, Collect);
  if (options) talSetOption(m_context, options, TRUE);
}

Script& Script::Of(TalContext context) {
  return *reinterpret_cast<Script*>(talGetUserParam(context));
}

HRESULT Script::Compile(const std::string& text) {
  const HRESULT hr = talAppendTextA(m_context, text.c_str());
  return FAILED(hr) ? hr : talCompile(m_context);
}

HRESULT Script::Run(const std::string& text) {
  const HRESULT hr = Compile(text);
  return FAILED(hr) ? hr : talExecute(m_context);
}

void Script::Free() {
  // The handle is cleared as it is handed over, so the destructor does nothing after an explicit
  // Free.
  if (m_context) talFreeContext(std::exchange(m_context, nullptr));
}

std::string Script::Output() const {
  std::string output;
  for (const std::string& line : printed) output += line + '\n';
  if (!output.empty()) output.pop_back();
  return output;
}

std::string Repeated(const std::string& text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

std::string Printed(const std::string& text) {
  Script script;
  const HRESULT hr = script.Run(text);
  EXPECT_TRUE(SUCCEEDED(hr) && script.errors.empty()) << script.LastError() << " in:\n" << text;
  return script.Output();
}

ReportedError ErrorOf(const std::string& text) {
  Script script;
  // The result is not looked at: a run that reports nothing gives an error of all zeros.
  script.Run(text);
  return script.LastError();
}

}  // namespace talmic::test
