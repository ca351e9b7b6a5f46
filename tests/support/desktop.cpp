/*
 * Drives a thread's modal dialogs from inside their own message loops, and pumps messages while a
 * test waits. A DialogWatch hooks the messages sent to its thread's windows; when a dialog is
 * about to initialise, the hook starts a timer on it, and the timer's callback takes the next
 * driver from the queue. OnNextDialog and AnswerNextBox fill that queue through a thread-local
 * pointer, so a watch must exist on the calling thread before they are used.
 */
#include "tests/support/desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace talmic::test {
namespace {

constexpr DWORD kPatienceMs = 30'000;
constexpr UINT kPollMs = 10;
constexpr UINT_PTR kWatchTimer = 0x7E57;
constexpr int kBoxTextId = 0xFFFF;

// The queue of this thread's watch.
thread_local DialogWatch::Drivers* t_drivers;

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  const auto collect = [](HWND window, LPARAM list) CALLBACK {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
  };
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string AllTexts(HWND dialog) {
  std::string texts = WindowText(dialog);
  for (HWND child : Descendants(dialog)) texts += " | " + WindowText(child);
  return texts;
}

// A modal dialog keeps its owner disabled while it is open, so an enabled owner marks a modeless
// one. A dialog without an owner counts as modal.
bool IsModal(HWND dialog) {
  const HWND owner = GetWindow(dialog, GW_OWNER);
  return !owner || !IsWindowEnabled(owner);
}

void CALLBACK DriveWhenShown(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  // The timer repeats until the dialog is visible and is then stopped, so that one dialog takes at
  // most one driver.
  if (!IsWindowVisible(dialog)) return;
  KillTimer(dialog, timer);
  if (!IsModal(dialog)) return;

  if (t_drivers->empty()) {
    ADD_FAILURE() << "Unexpected dialog: " << AllTexts(dialog);
  } else {
    const auto drive = std::move(t_drivers->front());
    // Taken off the queue before it runs: the driver may open a further dialog, which must find
    // its own driver in front.
    t_drivers->pop_front();
    drive(dialog);
  }
  // A failed driver may have left the dialog open, and nobody else would close it.
  if (testing::Test::HasFailure() && IsWindow(dialog)) EndDialog(dialog, IDCANCEL);
}

LRESULT CALLBACK NoticeDialog(int code, WPARAM wParam, LPARAM lParam) {
  const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent.message == WM_INITDIALOG &&
      !(GetWindowLongW(sent.hwnd, GWL_STYLE) & WS_CHILD)) {
    SetTimer(sent.hwnd, kWatchTimer, kPollMs, DriveWhenShown);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool WaitFor(const std::function<bool()>& condition) {
  const DWORD start = GetTickCount();
  for (PumpMessages(); !condition(); PumpMessages()) {
    // Unsigned subtraction stays right when the tick count wraps to zero.
    if (GetTickCount() - start > kPatienceMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
  }
  return true;
}

std::string WindowText(HWND window) {
  // One more than the length, for the terminator, which the resize then drops.
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), text.size()));
  return text;
}

std::string WindowClass(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND FindChild(HWND parent, const std::string& text) {
  for (HWND child : Descendants(parent)) {
    if (WindowText(child) == text) return child;
  }
  return nullptr;
}

void Click(HWND button) {
  ASSERT_TRUE(IsWindow(button));
  SendMessageA(button, BM_CLICK, 0, 0);
}

void Type(HWND window, const std::string& text) {
  // Unsigned, so that 0xE4 is sent as 0xE4 and not sign-extended to 0xFFFFFFE4.
  for (const unsigned char c : text) SendMessageA(window, WM_CHAR, c, 0);
}

void OnNextDialog(std::function<void(HWND)> drive) { t_drivers->push_back(std::move(drive)); }

void AnswerNextBox(int button, BoxText* seen) {
  OnNextDialog([=](HWND box) {
    if (seen) *seen = {WindowText(box), WindowText(GetDlgItem(box, kBoxTextId))};
    EndDialog(box, button);
  });
}

DialogWatch::DialogWatch()
    : m_hook(SetWindowsHookExW(WH_CALLWNDPROC, NoticeDialog, nullptr, GetCurrentThreadId())) {
  t_drivers = &m_drivers;
}

DialogWatch::~DialogWatch() {
  UnhookWindowsHookEx(m_hook);
  EXPECT_TRUE(m_drivers.empty()) << "An expected dialog never came";
}

}  // namespace talmic::test
