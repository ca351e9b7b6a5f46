// The parser of SendKeys' key strings.
#include "runtime/keys/key_string.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/text.h"

namespace talmic {
namespace {

// What VkKeyScan answers: a virtual key and, above it, the modifiers that it needs.
constexpr SHORT kNoKey = -1;
constexpr uint8_t kNeedsShift = 0x01;
constexpr uint8_t kNeedsCtrlAndAlt = 0x06;

constexpr std::pair<std::wstring_view, uint8_t> kKeyNames[] = {
    {L"BACKSPACE", VK_BACK},
    {L"BKSP", VK_BACK},
    {L"BREAK", VK_CANCEL},
    {L"BS", VK_BACK},
    {L"CAPSLOCK", VK_CAPITAL},
    {L"CLEAR", VK_CLEAR},
    {L"DEL", VK_DELETE},
    {L"DELETE", VK_DELETE},
    {L"DOWN", VK_DOWN},
    {L"END", VK_END},
    {L"ENTER", VK_RETURN},
    {L"ESC", VK_ESCAPE},
    {L"ESCAPE", VK_ESCAPE},
    {L"F1", VK_F1},
    {L"F2", VK_F2},
    {L"F3", VK_F3},
    {L"F4", VK_F4},
    {L"F5", VK_F5},
    {L"F6", VK_F6},
    {L"F7", VK_F7},
    {L"F8", VK_F8},
    {L"F9", VK_F9},
    {L"F10", VK_F10},
    {L"F11", VK_F11},
    {L"F12", VK_F12},
    {L"F13", VK_F13},
    {L"F14", VK_F14},
    {L"F15", VK_F15},
    {L"F16", VK_F16},
    {L"HELP", VK_HELP},
    {L"HOME", VK_HOME},
    {L"INSERT", VK_INSERT},
    {L"LEFT", VK_LEFT},
    {L"NUMLOCK", VK_NUMLOCK},
    {L"PGDN", VK_NEXT},
    {L"PGUP", VK_PRIOR},
    {L"PRTSC", VK_SNAPSHOT},
    {L"RIGHT", VK_RIGHT},
    {L"SCROLLOCK", VK_SCROLL},
    {L"TAB", VK_TAB},
    {L"UP", VK_UP},
};

std::optional<Key> LookupKeyName(std::wstring_view name) {
  for (auto [known, vk] : kKeyNames) {
    if (EqualsNoCase(known, name)) return Key{vk};
  }
  return std::nullopt;
}

// Keeps its own stack of what is open, so that no depth of nesting can exhaust the thread's.
class KeyStringParser {
 public:
  explicit KeyStringParser(std::wstring_view keys) : m_rest(keys) {}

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
    const wchar_t character = m_rest.front();
    m_rest.remove_prefix(1);
    switch (character) {
      case L'+':
        return HoldModifier(VK_SHIFT);
      case L'^':
        return HoldModifier(VK_CONTROL);
      case L'%':
        return HoldModifier(VK_MENU);
      case L'(':
        m_open.push_back(kGroup);
        return true;
      case L'{':
        return ParseNamedKey();
      case L'~':
        return QueueKey({VK_RETURN});
      default:
        return character == L')' && IsInGroup() ? CloseGroup() : QueueCharacter(character);
    }
  }

  // The first character always belongs to the name, which is how "{}}" names the closing brace.
  bool ParseNamedKey() {
    const size_t close = m_rest.find(L'}', 1);
    if (close == m_rest.npos) return false;
    const std::wstring_view inside = m_rest.substr(0, close);
    m_rest.remove_prefix(close + 1);

    const size_t blank = inside.find(L' ', 1);
    const std::wstring_view name = inside.substr(0, blank);
    const size_t count = blank == inside.npos ? 1 : ParseCount(inside.substr(blank));
    if (count == 0 || count > kMaxQueuedKeys) return false;
    if (name.size() == 1) return QueueCharacter(name.front(), count);
    const std::optional<Key> key = LookupKeyName(name);
    return key && QueueKey(*key, count);
  }

  // Gives 0 for anything but a number.
  static size_t ParseCount(std::wstring_view text) {
    return std::wcstol(std::wstring(text).c_str(), nullptr, 10);
  }

  bool QueueCharacter(wchar_t character, size_t count = 1) {
    const SHORT key = VkKeyScanW(character);
    if (key == kNoKey) return QueueKey({VK_PACKET, character}, count);

    if (HIBYTE(key) & kNeedsShift) HoldModifier(VK_SHIFT);
    if (HIBYTE(key) == kNeedsCtrlAndAlt) {
      HoldModifier(VK_CONTROL);
      HoldModifier(VK_MENU);
    }
    return QueueKey({LOBYTE(key)}, count);
  }

  bool QueueKey(Key key, size_t count = 1) {
    m_queue.insert(m_queue.end(), count, key);
    ReleaseModifiers();
    return true;
  }

  bool HoldModifier(uint8_t modifier) {
    m_queue.push_back({modifier});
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
    for (; !m_open.empty() && !IsInGroup(); m_open.pop_back()) m_queue.push_back({m_open.back()});
  }

  bool IsInGroup() const { return !m_open.empty() && m_open.back() == kGroup; }

  std::wstring_view m_rest;
  KeyQueue m_queue;
  std::vector<uint8_t> m_open;  // held modifiers and open groups, innermost last
};

}  // namespace

std::optional<KeyQueue> ParseSendKeys(std::wstring_view keys) {
  return KeyStringParser(keys).Parse();
}

}  // namespace talmic
