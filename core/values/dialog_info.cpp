/*
 * Checks a dialog template by walking it word by word, and writes and reads the placeholder texts
 * that stand for variable slots. HasSoundTemplate copies the header out, then moves one
 * TemplateCursor over menu, class, title, font and items in stored order, so a part skipped
 * wrongly would shift all that follow.
 */
#include "core/values/dialog_info.h"

#include <cstddef>
#include <cstring>
#include <span>

namespace talmic {
namespace {

constexpr wchar_t kPlaceholderMark = L'\x01';
constexpr size_t kMaxSlotDigits = 5;

// Walks a template as the dialog manager does. Once past the end it stays there.
class TemplateCursor {
 public:
  explicit TemplateCursor(std::span<const WORD> words) : m_words(words) {}

  bool IsInside() const { return m_position <= m_words.size(); }
  // Past the end this gives 0, which stops SkipText, yet the position still grows, which is how
  // IsInside notices.
  WORD Take() { return ++m_position <= m_words.size() ? m_words[m_position - 1] : 0; }
  void SkipBytes(size_t bytes) { m_position += bytes / sizeof(WORD); }
  // Items start on DWORD boundaries, and the position counts words, so an odd one moves up by one.
  void Align() { m_position += m_position % 2; }

  void SkipText() {
    while (Take() != 0) continue;
  }

  void SkipTextOrOrdinal() {
    const WORD first = Take();
    if (first == kOrdinalMark) {
      Take();
    } else if (first != 0) {
      SkipText();
    }
  }

 private:
  std::span<const WORD> m_words;
  size_t m_position = 0;
};

DLGTEMPLATE HeaderOf(std::span<const WORD> words) {
  DLGTEMPLATE header{};
  // A template too short for a header counts as one with no items.
  if (words.size_bytes() >= sizeof header) std::memcpy(&header, words.data(), sizeof header);
  return header;
}

}  // namespace

size_t DialogInfo::ItemCount() const { return HeaderOf(dialogTemplate).cdit; }

bool DialogInfo::HasSoundTemplate() const {
  const DLGTEMPLATE header = HeaderOf(dialogTemplate);
  // An extended template has 0xFFFF in its second word, where a plain one has the high half of its
  // style.
  const bool isExtended = HIWORD(header.style) == kOrdinalMark;
  TemplateCursor cursor(dialogTemplate);
  cursor.SkipBytes(sizeof header);
  const bool hasMenu = cursor.Take() != 0;
  const bool hasClass = cursor.Take() != 0;
  if (isExtended || hasMenu || hasClass) return false;

  cursor.SkipText();
  // The point size and face name are present only with this style bit.
  if (header.style & DS_SETFONT) {
    cursor.Take();
    cursor.SkipText();
  }
  for (WORD i = 0; i < header.cdit && cursor.IsInside(); ++i) {
    cursor.Align();
    cursor.SkipBytes(sizeof(DLGITEMTEMPLATE));
    cursor.SkipTextOrOrdinal();
    cursor.SkipTextOrOrdinal();
    const bool hasCreationData = cursor.Take() != 0;
    if (hasCreationData) return false;
  }
  return cursor.IsInside();
}

std::wstring TextPlaceholder(int slot) { return kPlaceholderMark + std::to_wstring(slot); }

std::optional<int> PlaceholderSlot(std::wstring_view text) {
  if (!text.starts_with(kPlaceholderMark)) return std::nullopt;
  const std::wstring digits(text.substr(1));
  const bool isNumber = !digits.empty() && digits.find_first_not_of(L"0123456789") == digits.npos;
  // Five digits at most keep std::stoi within range, so it can't throw.
  if (!isNumber || digits.size() > kMaxSlotDigits) return std::nullopt;
  return std::stoi(digits);
}

}  // namespace talmic
