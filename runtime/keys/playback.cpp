// The two ways in which keys reach the system: the journal playback hook and SendInput.
#include "runtime/keys/playback.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/module.h"
#include "platform/probe.h"
#include "runtime/keys/key_player.h"

namespace talmic {
namespace {

// A hook that makes no progress for this long while messages are pumped is given up.
constexpr DWORD kHookPatienceMs = 250;
constexpr DWORD kPumpWaitMs = 10;

// The queue of a host that keeps posting to itself never runs empty; after this many messages in a
// row that are not from the keyboard, the keys count as delivered.
constexpr int kMaxOtherMessages = 1000;

UINT MessageOf(KeyEvent event) {
  if (event.bSystem) return event.bDown ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  return event.bDown ? WM_KEYDOWN : WM_KEYUP;
}

uint8_t ScanCodeOf(uint8_t vk) { return LOBYTE(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)); }

// Without the extended flag these are the number pad's keys, whose meaning Shift changes.
bool IsExtendedKey(uint8_t vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

INPUT InputOf(KeyEvent event) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  if (event.key.vk == VK_PACKET) {
    input.ki = {.wScan = event.key.character, .dwFlags = KEYEVENTF_UNICODE};
  } else {
    input.ki = {.wVk = event.key.vk, .wScan = ScanCodeOf(event.key.vk)};
  }
  if (!event.bDown) input.ki.dwFlags |= KEYEVENTF_KEYUP;
  if (IsExtendedKey(event.key.vk)) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  return input;
}

class Playback;

// A hook procedure has no parameter of its own, so the one playback that may use the hook at a
// time is found here. Any other sends its keys directly.
std::atomic<Playback*> g_pHookOwner;

class Playback {
 public:
  explicit Playback(const KeyQueue& queue) : m_player(queue), m_event(m_player.NextPlaybackKey()) {}
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  ~Playback() {
    RemoveHook();
    if (m_quitCode) PostQuitMessage(*m_quitCode);
  }

  // False when the hook was installed and never called.
  bool PlayThroughHook() {
    if (!m_event || !InstallHook()) return true;
    WaitForHook();
    return m_bHookWorks || m_bCancelled;
  }

  // Sends whatever the hook has not played.
  PlaybackResult Finish() {
    if (m_bCancelled) return PlaybackResult::Cancelled;
    if (!SendRest()) return PlaybackResult::Blocked;
    m_nOtherMessages = 0;
    while (m_nOtherMessages < kMaxOtherMessages && DispatchOneMessage()) continue;
    return PlaybackResult::Played;
  }

  // The system asks for the same event until it skips to the next.
  void DescribeEvent(EVENTMSG& message) const {
    message.message = MessageOf(*m_event);
    message.paramL = MAKEWORD(m_event->key.vk, ScanCodeOf(m_event->key.vk));
    message.paramH = 1;
    message.time = GetTickCount();
  }

  void SkipEvent() {
    m_bHookWorks = true;
    m_lastProgress = GetTickCount();
    m_event = m_player.NextPlaybackKey();
    if (!m_event) RemoveHook();
  }

  void Cancel() {
    m_bCancelled = true;
    RemoveHook();
  }

 private:
  bool InstallHook() {
    Playback* nobody = nullptr;
    if (!g_pHookOwner.compare_exchange_strong(nobody, this)) return false;
    m_hHook = SetWindowsHookExA(WH_JOURNALPLAYBACK, JrnlPlayBackHook, g_hInstance, 0);
    if (!m_hHook) g_pHookOwner = nullptr;
    return m_hHook != nullptr;
  }

  void RemoveHook() {
    if (!m_hHook) return;
    UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
    g_pHookOwner = nullptr;
  }

  void WaitForHook() {
    m_lastProgress = GetTickCount();
    while (m_hHook) {
      if (!DispatchOneMessage())
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpWaitMs, QS_ALLINPUT);
      if (GetTickCount() - m_lastProgress > kHookPatienceMs) RemoveHook();
    }
  }

  // All in one call: a key may open a menu or a dialog whose loop waits for the keys after it.
  bool SendRest() {
    std::vector<INPUT> inputs;
    for (; m_event; m_event = m_player.NextPlaybackKey()) inputs.push_back(InputOf(*m_event));
    return inputs.empty() ||
           SendInput(inputs.size(), inputs.data(), sizeof(INPUT)) == inputs.size();
  }

  bool DispatchOneMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_CANCELJOURNAL) Cancel();
    if (message.message == WM_QUIT) m_quitCode = message.wParam;
    const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
    m_nOtherMessages = isKey ? 0 : m_nOtherMessages + 1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
  }

  KeyPlayer m_player;
  std::optional<KeyEvent> m_event;  // the next to play; there is one while the hook is installed
  HHOOK m_hHook = nullptr;
  DWORD m_lastProgress = 0;
  int m_nOtherMessages = 0;
  bool m_bHookWorks = false;
  bool m_bCancelled = false;
  std::optional<int> m_quitCode;  // of a WM_QUIT, which belongs to the host's own loop
};

}  // namespace

PlaybackResult PlayKeys(const KeyQueue& queue, bool& hookIsSilent) {
  // A journal has no event for a character without a key.
  const bool hasOnlyKeys = std::ranges::count(queue, VK_PACKET, &Key::vk) == 0;
  Playback playback(queue);
  if (hasOnlyKeys && !hookIsSilent) hookIsSilent = !playback.PlayThroughHook();
  return playback.Finish();
}

}  // namespace talmic

LRESULT CALLBACK JrnlPlayBackHook(int code, WPARAM wParam, LPARAM lParam) {
  if (talmic::Playback* playback = talmic::g_pHookOwner) {
    switch (code) {
      case HC_GETNEXT:
        if (SUCCEEDED(talmic::Out(reinterpret_cast<EVENTMSG*>(lParam)))) {
          playback->DescribeEvent(*reinterpret_cast<EVENTMSG*>(lParam));
        }
        return 0;
      case HC_SKIP:
        playback->SkipEvent();
        return 0;
      case HC_SYSMODALOFF:
        playback->Cancel();
        break;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
