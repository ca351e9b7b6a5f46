// The order and kind of the key events that SendKeys plays.
#include "runtime/keys/key_player.h"

#include <windows.h>

#include <utility>

namespace talmic {

std::optional<KeyEvent> KeyPlayer::NextPlaybackKey() {
  if (m_pressed) return KeyEvent{*std::exchange(m_pressed, std::nullopt), false, IsSystemState()};
  if (m_rest.empty()) return std::nullopt;

  const uint8_t vk = m_rest.front();
  m_rest = m_rest.subspan(1);
  if (vk == VK_SHIFT) return Toggle(vk, m_bShift);
  if (vk == VK_CONTROL) return Toggle(vk, m_bCtrl);
  if (vk == VK_MENU) return ToggleAlt();

  m_pressed = vk;
  m_bAltAlone = false;
  return KeyEvent{vk, true, IsSystemState()};
}

KeyEvent KeyPlayer::Toggle(uint8_t vk, bool& isDown) {
  isDown = !isDown;
  return {vk, isDown, IsSystemState()};
}

// The release of Alt is a system key only for a tap, which is what activates a menu bar.
KeyEvent KeyPlayer::ToggleAlt() {
  KeyEvent event = Toggle(VK_MENU, m_bAlt);
  if (m_bAlt) {
    m_bAltAlone = true;
  } else {
    event.bSystem = m_bAltAlone && !m_bCtrl;
  }
  return event;
}

}  // namespace talmic
