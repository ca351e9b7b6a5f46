// Turns a queue of keys into the presses and releases that a typist would make.
#pragma once

#include <optional>
#include <span>

#include "runtime/keys/key_string.h"

namespace talmic {

struct KeyEvent {
  Key key;
  bool bDown;
  bool bSystem;  // arrives as WM_SYSKEYDOWN or WM_SYSKEYUP
};

// Plays a KeyQueue, which must outlive it, once.
class KeyPlayer {
 public:
  explicit KeyPlayer(std::span<const Key> queue) : m_rest(queue) {}

  // Gives nothing once the queue is exhausted.
  std::optional<KeyEvent> NextPlaybackKey();

 private:
  KeyEvent Toggle(Key key, bool& isDown);
  KeyEvent ToggleAlt();
  bool IsSystemState() const { return m_bAlt && !m_bCtrl; }

  std::span<const Key> m_rest;
  std::optional<Key> m_pressed;  // the ordinary key whose release is due
  bool m_bShift = false;
  bool m_bCtrl = false;
  bool m_bAlt = false;
  bool m_bAltAlone = false;  // no ordinary key was pressed since Alt went down
};

}  // namespace talmic
