// The order and kind of the key events that SendKeys plays.
#include "runtime/keys/key_player.h"

#include <windows.h>

#include <utility>

namespace talmic {

std::optional<KeyEvent> KeyPlayer::NextPlaybackKey() {
  if (m_pressed) return KeyEvent{*std::exchange(m_pressed, std::nullopt), false, IsSystemState()};
  if (m_rest.empty()) return std::nullopt;

  const Key key = m_rest.front();
  m_rest = m_rest.subspan(1);
  if (key.vk == VK_SHIFT) return Toggle(key, m_bShift);
  if (key.vk == VK_CONTROL) return Toggle(key, m_bCtrl);
  if (key.vk == VK_MENU) return ToggleAlt();

  m_pressed = key;
  m_bAltAlone = false;
  return KeyEvent{key, true, IsSystemState()};
}

KeyEvent KeyPlayer::Toggle(Key key, bool& isDown) {
  isDown = !isDown;
  return {key, isDown, IsSystemState()};
}

// The release of Alt is a system key only for a tap, which is what activates a menu bar.
KeyEvent KeyPlayer::ToggleAlt() {
  KeyEvent event = Toggle({VK_MENU}, m_bAlt);
  if (m_bAlt) {
    m_bAltAlone = true;
  } else {
    event.bSystem = m_bAltAlone && !m_bCtrl;
  }
  return event;
}

}  // namespace talmic
