// The rules by which a source block's text falls into tokens.

#include "scripting/token_splitter.h"

#include <algorithm>
#include <cwctype>

#include "platform/bstr.h"

namespace talmic {

std::optional<TokenSplitter::Token> TokenSplitter::Next() {
  SkipBlanksAndComments();
  if (m_offset == m_text.size()) return std::nullopt;

  std::wstring_view text = m_text.substr(m_offset);
  ULONG length;
  if (text.front() == L'"') {
    // Line ends between the quotes belong to the token and are not counted as lines.
    const size_t closing = Find(L"\"", m_offset + 1);
    text = text.substr(1, closing - m_offset - 1);
    length = std::min(closing + 1, m_text.size()) - m_offset;
  } else {
    text = {text.begin(), std::ranges::find_if(text, std::iswspace)};
    length = text.size();
  }

  const Token token{text, {m_offset, length, m_line, m_column}};
  m_offset += length;
  m_column += length;
  return token;
}

void TokenSplitter::SkipBlanksAndComments() {
  while (m_offset < m_text.size()) {
    const wchar_t c = m_text[m_offset];
    if (c == L'\r' || c == L'\n') {
      m_offset += m_text.substr(m_offset).starts_with(L"\r\n") ? 2 : 1;
      ++m_line;
      m_column = 1;
    } else if (c == L'\'') {
      m_offset = Find(L"\r\n", m_offset);
    } else if (std::iswspace(c)) {
      ++m_offset;
      ++m_column;
    } else {
      return;
    }
  }
}

// The offset of the first of `characters`, or of the end of the text.
size_t TokenSplitter::Find(std::wstring_view characters, size_t from) const {
  return std::min(m_text.find_first_of(characters, from), m_text.size());
}

OwnedVariant TokenValue(std::wstring_view text) {
  OwnedVariant value;
  value.bstrVal = text.empty() ? nullptr : Bstr(text).Detach();
  value.vt = VT_BSTR;
  OwnedVariant number;
  return std::move(SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) ? number : value);
}

}  // namespace talmic
