// The editor application on a thread of its own, and a user at its keyboard.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <richedit.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "resources/editor_ids.h"
#include "talmic.h"
#include "tests/support/desktop.h"
#include "tests/support/input.h"
#include "tests/support/private_registry.h"

// Waits for a value that the editor's thread is about to bring forth.
#define EXPECT_SOON(actual, expected)                                           \
  do {                                                                          \
    if (!WaitFor([&] { return (actual) == (expected); })) {                     \
      FAIL() << #actual " is " << testing::PrintToString(actual) << " and not " \
             << testing::PrintToString(expected);                               \
    }                                                                           \
  } while (false)

namespace talmic::test {

inline constexpr char kTitle[] = "Verdane Talmic Script Editor";

// Each test has an empty folder and an empty user's registry.
class EditorTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the editor with `params`, and closes it without saving.
  void Open(const std::string& file = "");
  void OpenScript(const std::string& text) { Open(WriteFile("Script.bas", text)); }
  void OpenBy(std::function<void()> runEditor);
  void Close();
  void WaitUntilClosed();

  // Run returns when the command is done; Post is for those that ask something.
  LRESULT Run(UINT command) { return SendMessageA(frame, WM_COMMAND, command, 0); }
  void Post(UINT command) { PostMessageA(frame, WM_COMMAND, command, 0); }

  // Waits for one of the editor's dialogs; a null title stands for any.
  HWND Dialog(const char* title);

  // Waits for a message box, or for a file dialog, and closes it. Answer gives the box's text.
  std::string Answer(int button, const char* title = kTitle);
  void ChooseFile(const char* title, const std::string& path);
  static void Dismiss(HWND dialog, int button);

  int EditTop();       // in the frame's client area
  std::string Text();  // lines end in "\n"
  std::pair<int, int> Selection();
  void Select(int start, int end) { SendMessageA(edit, EM_SETSEL, start, end); }
  int CaretLine() { return SendMessageA(edit, EM_EXLINEFROMCHAR, 0, Selection().first) + 1; }

  // An item as the user would find it on opening its menu.
  HMENU OpenMenu(int position);
  static std::string ItemText(HMENU menu, UINT command);

  std::string PathOf(const std::string& name) const { return m_folder + name; }
  std::string WriteFile(const std::string& name, const std::string& text) const;
  static std::string ReadFile(const std::string& path);

  ScriptEditorParams params{sizeof params};
  DWORD flags = 0;
  HWND frame = nullptr;
  HWND edit = nullptr;

 private:
  HWND FindWindowOfEditor(const char* windowClass, const char* title) const;

  const PrivateRegistry m_registry;
  std::string m_folder;
  std::thread m_thread;
  std::atomic<DWORD> m_threadId = 0;
  std::atomic<bool> m_closed = false;
};

}  // namespace talmic::test
