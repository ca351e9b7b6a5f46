// SendKeys and AppActivate against a real edit window.

#include <gtest/gtest.h>

#include <functional>

#include "platform/handles.h"
#include "tests/support/desktop.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

using HookProc = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);

std::string SendKeysCall(const std::string& keys) { return "SendKeys \"" + keys + "\"\n"; }

Unique<HWND, DestroyWindow> CreateMessageWindow(WNDPROC procedure) {
  Unique<HWND, DestroyWindow> window(
      CreateWindowA("Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  SetWindowLongPtrA(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  return window;
}

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    m_frame.reset(CreateFrame("Typing test"));
    m_edit = CreateWindowA("Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 280, 150,
                           m_frame.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] {
      SetForegroundWindow(m_frame.get());
      SetFocus(m_edit);
      return GetForegroundWindow() == m_frame.get() && GetFocus() == m_edit;
    }));
  }

  static HWND CreateFrame(const char* title) {
    return CreateWindowA("Static", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
  }

  // Runs `script`, and `action` as the first thing that its SendKeys dispatches.
  void RunWhilePlaying(Script& script, const std::string& keys, std::function<void()> action) {
    ASSERT_EQ(script.Compile(SendKeysCall(keys)), S_OK);
    const auto runAction = [](HWND, UINT, WPARAM function, LPARAM) CALLBACK -> LRESULT {
      if (function) (*reinterpret_cast<std::function<void()>*>(function))();
      return 0;
    };
    const auto window = CreateMessageWindow(runAction);
    PostMessageA(window.get(), WM_APP, reinterpret_cast<WPARAM>(&action), 0);
    talExecute(script);
  }

  Unique<HWND, DestroyWindow> m_frame;
  HWND m_edit = nullptr;
};

TEST_F(Keyboard, SendKeysHasTypedAllWhenItReturns) {
  const std::pair<const char*, const char*> kCases[] = {
      {"Hello, World!", "Hello, World!"},
      {"+ab+(cd)e", "AbCDe"},
      {"{+}{^}{%}{~}{(}){{}{}}}", "+^%~(){}}"},
      {"a~b{enter}{x 3}{  2}.", "a\r\nb\r\nxxx  ."},
      {"abcd{LEFT 2}{BS}-{END}+{LEFT}!", "a-c!"},
      {"ab~cd^{HOME}{DEL}", "b\r\ncd"},
      {"\xE4\x80", "\xE4\x80"},
      {"", ""},
  };
  for (const auto& [keys, text] : kCases) {
    SetWindowTextA(m_edit, "");
    Printed(SendKeysCall(keys));
    EXPECT_EQ(WindowText(m_edit), text) << keys;
  }
}

TEST_F(Keyboard, BadKeysRaiseAnErrorAndTypeNothing) {
  const std::string kCases[] = {
      "a{LEFT",    "a{NOSUCHKEY}", "a(b",       "a{LEFT 0}",        "a{LEFT -1}",
      "a{LEFT x}", "a{}",          "a{b 4096}", "a{b 99999999999}", std::string(50'000, '(')};
  for (const std::string& keys : kCases) {
    EXPECT_EQ(ErrorOf(SendKeysCall(keys)).number, 5) << keys.substr(0, 20);
  }
  PumpMessages();
  EXPECT_EQ(WindowText(m_edit), "");
}

// No system at hand calls a journal hook, so the test does, as the documentation says one would.
TEST_F(Keyboard, JournalHookHandsOutEachEventUntilItIsSkipped) {
  const auto hook =
      FindExport<HookProc>(GetModuleHandleA("Talmic40.dll"), "?JrnlPlayBackHook@@YGJHIJ@Z");
  ASSERT_TRUE(hook);
  const std::pair<UINT, int> kEvents[] = {
      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_F4}, {WM_SYSKEYUP, VK_F4},
      {WM_KEYUP, VK_MENU},      {WM_KEYDOWN, 'A'},      {WM_KEYUP, 'A'},
      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU},
  };
  std::vector<std::pair<UINT, int>> played;
  Script script;
  RunWhilePlaying(script, "%{F4}a%", [&] {
    while (played.size() < std::size(kEvents)) {
      EVENTMSG event{};
      hook(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&event));
      hook(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&event));
      played.emplace_back(event.message, LOBYTE(event.paramL));
      hook(HC_SKIP, 0, 0);
    }
  });
  EXPECT_EQ(played, std::vector(std::begin(kEvents), std::end(kEvents)));
  EXPECT_EQ(script.LastError().number, 0);
  EXPECT_EQ(WindowText(m_edit), "");
}

TEST_F(Keyboard, SendKeysReturnsToAHostThatIsNeverIdle) {
  const auto postAgain = [](HWND window, UINT message, WPARAM, LPARAM) CALLBACK -> LRESULT {
    return message == WM_APP && PostMessageA(window, WM_APP, 0, 0);
  };
  Unique<HWND, DestroyWindow> busy = CreateMessageWindow(postAgain);
  PostMessageA(busy.get(), WM_APP, 0, 0);
  Printed(SendKeysCall("abc"));
  busy.reset();
  EXPECT_TRUE(WaitFor([&] { return WindowText(m_edit) == "abc"; }));
}

TEST_F(Keyboard, CancelledPlaybackIsAUserInterrupt) {
  Script script;
  ASSERT_EQ(script.Compile(SendKeysCall("abc")), S_OK);
  PostMessageA(nullptr, WM_CANCELJOURNAL, 0, 0);
  talExecute(script);
  EXPECT_EQ(script.LastError().number, 18);
  EXPECT_EQ(WindowText(m_edit), "");
}

TEST_F(Keyboard, AppActivateFindsAWindowByTitleOrProcess) {
  Unique<HWND, DestroyWindow> other(CreateFrame("Another window"));
  Printed(R"(AppActivate "Typing test")");
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == m_frame.get(); }));
  Printed(R"(AppActivate "Another window")");
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == other.get(); }));

  // A window without a caption is passed over.
  SetWindowLongA(other.get(), GWL_STYLE, WS_POPUP | WS_VISIBLE);
  Printed("AppActivate " + std::to_string(GetCurrentProcessId()));
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == m_frame.get(); }));

  EXPECT_EQ(ErrorOf(R"(AppActivate "Typing")").number, 5);
  EXPECT_EQ(ErrorOf(R"(AppActivate "Another window" & Chr(0))").number, 5);
  EXPECT_EQ(ErrorOf("AppActivate 1").number, 5);
}

}  // namespace
}  // namespace talmic::test
