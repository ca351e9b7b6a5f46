// The text of a String cell.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace talmic {

// Puts the characters at `to`, which has room for them and may overlap them. Short texts, as most
// are, move without a call of the C runtime.
void MoveCharacters(wchar_t* to, std::wstring_view text);

// A String is the beginning of a counted buffer that other Strings may share. Characters that any
// of them can see are never changed, but whichever ends at the buffer's last character may grow
// into the room behind it. So a copy costs nothing, and `s = s & a & b` costs only `a` and `b`.
//
// The text has no terminator. Every operation accepts views of the String's own text, and throws
// std::bad_alloc with the String unchanged.
class String {
 public:
  String() = default;
  String(const String&) = delete;
  ~String() { Release(); }

  String& operator=(const String& other);
  String& operator=(std::wstring_view text);

  // Becomes `left` followed by `right`.
  void Join(const String& left, std::wstring_view right);

  // Becomes `length` characters that the caller must write. A String that was filled to this length
  // before, and never shared since, keeps its buffer.
  wchar_t* Fill(size_t length);

  // Becomes empty; a small buffer is kept for the next text.
  void Clear() noexcept;

  void Swap(String& other) noexcept {
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_length, other.m_length);
  }

  size_t Length() const { return m_length; }
  std::wstring_view View() const { return {m_buffer ? m_buffer->Chars() : L"", m_length}; }

 private:
  struct Buffer {
    size_t nOwners;
    size_t nUsed;  // no owner is longer than this
    size_t nCapacity;
    wchar_t* Chars() { return reinterpret_cast<wchar_t*>(this + 1); }
  };

  bool CanOverwrite(size_t length) const;
  void Replace(std::wstring_view head, std::wstring_view tail, size_t capacity);
  void Share(const String& other) noexcept;
  void SetLength(size_t length) { m_length = m_buffer->nUsed = length; }
  void Release() noexcept;

  Buffer* m_buffer = nullptr;
  size_t m_length = 0;
};

}  // namespace talmic
