// The key strings of SendKeys, such as "^(ac){LEFT 3}~", and the queue of keys they stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace talmic {

struct Key {
  uint8_t vk;
  wchar_t character = 0;  // with VK_PACKET: one that the keyboard has no key for
};

// Keys in playing order. Shift, Ctrl and Alt toggle their modifier; every other key is pressed and
// released.
using KeyQueue = std::vector<Key>;

constexpr size_t kMaxQueuedKeys = 4096;

// Gives nothing for an unclosed brace or parenthesis, an unknown key name, a repeat count below 1
// or more keys than a queue holds.
std::optional<KeyQueue> ParseSendKeys(std::wstring_view keys);

}  // namespace talmic
