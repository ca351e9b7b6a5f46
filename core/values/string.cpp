#include "core/values/string.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace talmic {
namespace {

constexpr size_t kMaxLength = 256 * 1024 * 1024;
constexpr size_t kMinCapacity = 16;

// Up to this length a text is copied into a buffer that is at hand, so that two cells which keep
// exchanging short texts each keep their own buffer and never allocate.
constexpr size_t kShortText = 32;

// A buffer up to this size is not worth giving back.
constexpr size_t kSmallBuffer = 256;

// Moves `bytes` bytes, from `size` to twice as many, as two blocks of `size` that are both read
// before either is written, so that they may overlap; the compiler does that in registers.
template <size_t size>
void MoveBlocks(std::byte* to, const std::byte* from, size_t bytes) {
  std::byte head[size], tail[size];
  std::memcpy(head, from, size);
  std::memcpy(tail, from + bytes - size, size);
  std::memcpy(to, head, size);
  std::memcpy(to + bytes - size, tail, size);
}

// Two characters or more. A short text, as most are, moves without a call of the C runtime.
[[gnu::noinline]] void MoveSeveral(wchar_t* to, std::wstring_view text) {
  const size_t bytes = text.size() * sizeof(wchar_t);
  auto* const out = reinterpret_cast<std::byte*>(to);
  const auto* const in = reinterpret_cast<const std::byte*>(text.data());
  if (bytes > 32) {
    std::memmove(to, text.data(), bytes);
  } else if (bytes >= 16) {
    MoveBlocks<16>(out, in, bytes);
  } else if (bytes >= 8) {
    MoveBlocks<8>(out, in, bytes);
  } else {
    MoveBlocks<4>(out, in, bytes);
  }
}

}  // namespace

void MoveCharacters(wchar_t* to, std::wstring_view text) {
  if (text.size() == 1) {
    *to = text[0];
  } else if (!text.empty()) {
    MoveSeveral(to, text);
  }
}

String& String::operator=(const String& other) {
  if (other.m_length <= kShortText && CanOverwrite(other.m_length)) return *this = other.View();
  Share(other);
  return *this;
}

String& String::operator=(std::wstring_view text) {
  if (text.empty()) {
    Clear();
  } else if (CanOverwrite(text.size())) {
    MoveCharacters(m_buffer->Chars(), text);
    SetLength(text.size());
  } else {
    Replace(text, {}, text.size());
  }
  return *this;
}

void String::Join(const String& left, std::wstring_view right) {
  const size_t start = left.m_length;
  const size_t length = start + right.size();
  Buffer* const shared = left.m_buffer;

  if (&left != this && length <= kShortText && CanOverwrite(length)) {
    MoveCharacters(m_buffer->Chars() + start, right);
    MoveCharacters(m_buffer->Chars(), left.View());
  } else if (shared && length <= shared->nCapacity &&
             (start == shared->nUsed || shared->nOwners == 1)) {
    MoveCharacters(shared->Chars() + start, right);
    Share(left);
  } else {
    // Growing by half keeps the cost of appending in step with the final length.
    Replace(left.View(), right, std::max(length, std::min(length + length / 2, kMaxLength)));
  }
  SetLength(length);
}

wchar_t* String::Fill(size_t length) {
  if (!CanOverwrite(length)) Replace({}, {}, length);
  SetLength(length);
  return m_buffer->Chars();
}

void String::Clear() noexcept {
  if (CanOverwrite(0)) return SetLength(0);
  Release();
}

bool String::CanOverwrite(size_t length) const {
  if (!m_buffer || m_buffer->nOwners != 1) return false;
  const size_t capacity = m_buffer->nCapacity;
  return length <= capacity && (capacity <= kSmallBuffer || length >= capacity / 4);
}

void String::Replace(std::wstring_view head, std::wstring_view tail, size_t capacity) {
  if (capacity > kMaxLength) throw std::bad_alloc();
  capacity = std::max(capacity, kMinCapacity);
  void* memory = ::operator new(sizeof(Buffer) + capacity * sizeof(wchar_t));
  auto* buffer = new (memory) Buffer{.nOwners = 1, .nCapacity = capacity};
  MoveCharacters(buffer->Chars(), head);
  MoveCharacters(buffer->Chars() + head.size(), tail);

  Release();
  m_buffer = buffer;
  SetLength(head.size() + tail.size());
}

void String::Share(const String& other) noexcept {
  Buffer* const buffer = other.m_buffer;
  const size_t length = other.m_length;
  if (buffer) ++buffer->nOwners;
  Release();
  m_buffer = buffer;
  m_length = length;
}

void String::Release() noexcept {
  if (m_buffer && --m_buffer->nOwners == 0) ::operator delete(m_buffer);
  m_buffer = nullptr;
  m_length = 0;
}

}  // namespace talmic
