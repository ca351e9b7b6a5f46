// Turns a queue of keys into the presses and releases that a typist would make.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace talmic {

struct KeyEvent {
  uint8_t vk;
  bool bDown;
  bool bSystem;  // Arrives as WM_SYSKEYDOWN or WM_SYSKEYUP.
};

// Plays a KeyQueue, which must outlive it, once.
class KeyPlayer {
 public:
  explicit KeyPlayer(std::span<const uint8_t> queue) : m_rest(queue) {}

  // Gives nothing once the queue is exhausted.
  std::optional<KeyEvent> NextPlaybackKey();

 private:
  KeyEvent Toggle(uint8_t vk, bool& isDown);
  KeyEvent ToggleAlt();
  bool IsSystemState() const { return m_bAlt && !m_bCtrl; }

  std::span<const uint8_t> m_rest;
  std::optional<uint8_t> m_pressed;  // The ordinary key whose release is due.
  bool m_bShift = false;
  bool m_bCtrl = false;
  bool m_bAlt = false;
  bool m_bAltAlone = false;  // No ordinary key was pressed since Alt went down.
};

}  // namespace talmic
