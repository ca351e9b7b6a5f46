// The parser of SendKeys' key strings.
#include "runtime/keys/key_string.h"

#include <windows.h>

#include <charconv>
#include <cstring>
#include <utility>

namespace talmic {
namespace {

// A key as VkKeyScan describes it: the virtual key, and above it the modifiers that it needs.
using ScannedKey = uint16_t;
constexpr uint8_t kNeedsShift = 0x01;
constexpr uint8_t kNeedsCtrlAndAlt = 0x06;

constexpr std::pair<std::string_view, uint8_t> kKeyNames[] = {
    {"BACKSPACE", VK_BACK},
    {"BKSP", VK_BACK},
    {"BREAK", VK_CANCEL},
    {"BS", VK_BACK},
    {"CAPSLOCK", VK_CAPITAL},
    {"CLEAR", VK_CLEAR},
    {"DEL", VK_DELETE},
    {"DELETE", VK_DELETE},
    {"DOWN", VK_DOWN},
    {"END", VK_END},
    {"ENTER", VK_RETURN},
    {"ESC", VK_ESCAPE},
    {"ESCAPE", VK_ESCAPE},
    {"F1", VK_F1},
    {"F2", VK_F2},
    {"F3", VK_F3},
    {"F4", VK_F4},
    {"F5", VK_F5},
    {"F6", VK_F6},
    {"F7", VK_F7},
    {"F8", VK_F8},
    {"F9", VK_F9},
    {"F10", VK_F10},
    {"F11", VK_F11},
    {"F12", VK_F12},
    {"F13", VK_F13},
    {"F14", VK_F14},
    {"F15", VK_F15},
    {"F16", VK_F16},
    {"HELP", VK_HELP},
    {"HOME", VK_HOME},
    {"INSERT", VK_INSERT},
    {"LEFT", VK_LEFT},
    {"NUMLOCK", VK_NUMLOCK},
    {"PGDN", VK_NEXT},
    {"PGUP", VK_PRIOR},
    {"PRTSC", VK_SNAPSHOT},
    {"RIGHT", VK_RIGHT},
    {"SCROLLOCK", VK_SCROLL},
    {"TAB", VK_TAB},
    {"UP", VK_UP},
};

std::optional<ScannedKey> LookupKeyName(std::string_view name) {
  if (name.size() == 1) return VkKeyScanA(name[0]);
  for (auto [known, key] : kKeyNames) {
    if (known.size() == name.size() && _strnicmp(known.data(), name.data(), name.size()) == 0) {
      return key;
    }
  }
  return std::nullopt;
}

// Keeps its own stack of what is open, so that no depth of nesting can exhaust the thread's.
class KeyStringParser {
 public:
  explicit KeyStringParser(std::string_view keys) : m_rest(keys) {}

  std::optional<KeyQueue> Parse() {
    while (!m_rest.empty()) {
      if (!ParseSendKeysItem() || m_queue.size() > kMaxQueuedKeys) return std::nullopt;
    }
    ReleaseModifiers();
    if (!m_open.empty() || m_queue.size() > kMaxQueuedKeys) return std::nullopt;
    return std::move(m_queue);
  }

 private:
  // Stands in m_open for a parenthesis.
  static constexpr uint8_t kGroup = 0;

  bool ParseSendKeysItem() {
    const char character = m_rest.front();
    m_rest.remove_prefix(1);
    switch (character) {
      case '+':
        return HoldModifier(VK_SHIFT);
      case '^':
        return HoldModifier(VK_CONTROL);
      case '%':
        return HoldModifier(VK_MENU);
      case '(':
        m_open.push_back(kGroup);
        return true;
      case '{':
        return ParseNamedKey();
      case '~':
        return QueueKey(VK_RETURN);
      default:
        return character == ')' && IsInGroup() ? CloseGroup() : QueueKey(VkKeyScanA(character));
    }
  }

  // The first character always belongs to the name, which is how "{}}" names the closing brace.
  bool ParseNamedKey() {
    const size_t close = m_rest.find('}', 1);
    if (close == m_rest.npos) return false;
    const std::string_view inside = m_rest.substr(0, close);
    m_rest.remove_prefix(close + 1);

    const size_t blank = inside.find(' ', 1);
    const std::optional<ScannedKey> key = LookupKeyName(inside.substr(0, blank));
    const size_t count = blank == inside.npos ? 1 : ParseCount(inside.substr(blank));
    return key && count > 0 && count <= kMaxQueuedKeys && QueueKey(*key, count);
  }

  // Gives 0 for anything but a number.
  static size_t ParseCount(std::string_view text) {
    while (text.starts_with(' ')) text.remove_prefix(1);
    size_t count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
  }

  bool QueueKey(ScannedKey key, size_t count = 1) {
    if (HIBYTE(key) & kNeedsShift) HoldModifier(VK_SHIFT);
    if (HIBYTE(key) == kNeedsCtrlAndAlt) {
      HoldModifier(VK_CONTROL);
      HoldModifier(VK_MENU);
    }
    m_queue.insert(m_queue.end(), count, LOBYTE(key));
    ReleaseModifiers();
    return true;
  }

  bool HoldModifier(uint8_t modifier) {
    m_queue.push_back(modifier);
    m_open.push_back(modifier);
    return true;
  }

  bool CloseGroup() {
    m_open.pop_back();
    ReleaseModifiers();
    return true;
  }

  // A modifier applies to the one key or group that follows it.
  void ReleaseModifiers() {
    for (; !m_open.empty() && !IsInGroup(); m_open.pop_back()) m_queue.push_back(m_open.back());
  }

  bool IsInGroup() const { return !m_open.empty() && m_open.back() == kGroup; }

  std::string_view m_rest;
  KeyQueue m_queue;
  std::vector<uint8_t> m_open;  // Held modifiers and open groups, innermost last.
};

}  // namespace

std::optional<KeyQueue> ParseSendKeys(std::string_view keys) {
  return KeyStringParser(keys).Parse();
}

}  // namespace talmic
