// Runs the program of the guide for hosts, and holds it to what its comments say that it prints.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

// The program's `main` and `exit`.
extern "C" int RunGuide();
extern "C" void QuitGuide(int status) {
  std::cerr << "The guide's program gave up after:\n" << testing::internal::GetCapturedStdout();
  std::exit(status);
}

namespace talmic::test {
namespace {

std::string PromisedOutput() {
  constexpr std::string_view kMark = "// prints: ";
  std::ifstream page(TALMIC_SOURCE_DIR "/docs/hosts.md");
  std::string output;
  for (std::string line; std::getline(page, line);) {
    const size_t mark = line.find(kMark);
    if (mark != line.npos) output += line.substr(mark + kMark.size()) + '\n';
  }
  return output;
}

int g_editorsClosed = 0;

BOOL CALLBACK CloseIfEditor(HWND window, LPARAM) {
  if (GetMenu(window)) g_editorsClosed += PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

void CALLBACK CloseEditor(HWND, UINT, UINT_PTR, DWORD) {
  if (g_editorsClosed == 0) EnumThreadWindows(GetCurrentThreadId(), CloseIfEditor, 0);
}

TEST(Guide, ItsProgramPrintsWhatItSays) {
  const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, CloseEditor);
  testing::internal::CaptureStdout();
  RunGuide();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), PromisedOutput());
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_editorsClosed, 1);
}

}  // namespace
}  // namespace talmic::test
