// Waiting for windows and driving them, without fixed sleeps.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace talmic::test {

// Dispatches every message that waits for this thread.
void PumpMessages();

// Pumps messages until `condition` holds; false when it has not after half a minute.
bool WaitFor(const std::function<bool()>& condition);

std::string WindowText(HWND window);
std::string WindowClass(HWND window);

// The first window below `parent` with this text; null when there is none.
HWND FindChild(HWND parent, const std::string& text);

// Presses and releases a button, and sends each character to a window as typed.
void Click(HWND button);
void Type(HWND window, const std::string& text);

// Has `drive` run inside the message loop of this thread's next modal dialog or message box, once
// that is on screen. `drive` must close it. Calls queue up, one for each dialog in turn.
void OnNextDialog(std::function<void(HWND dialog)> drive);

// What a message box showed.
struct BoxText {
  std::string title;
  std::string text;
};

// Has the next message box answered with `button`, such as IDOK.
void AnswerNextBox(int button, BoxText* seen = nullptr);

// Watches a thread's modal dialogs while it lives. One that nobody expects is closed and fails the
// test, as does one that is expected and never comes. Every test runs under a watch.
class DialogWatch {
 public:
  using Drivers = std::deque<std::function<void(HWND)>>;

  DialogWatch();
  DialogWatch(const DialogWatch&) = delete;
  ~DialogWatch();

 private:
  Drivers m_drivers;
  HHOOK m_hook;
};

}  // namespace talmic::test
