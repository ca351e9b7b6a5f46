// The owner of a BSTR.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <new>
#include <string_view>
#include <utility>

namespace talmic {

// All characters of a BSTR, embedded zeros included. Null is the empty text.
inline std::wstring_view BstrView(BSTR text) {
  if (!text) return L"";
  return {text, reinterpret_cast<const UINT*>(text)[-1] / sizeof(wchar_t)};
}

class Bstr {
 public:
  Bstr() = default;

  // Throws std::bad_alloc.
  explicit Bstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), text.size())) {
    if (!m_text) throw std::bad_alloc();
  }

  Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
  Bstr& operator=(Bstr other) noexcept {
    std::swap(m_text, other.m_text);
    return *this;
  }
  ~Bstr() { SysFreeString(m_text); }

  // Takes over a text that somebody else allocated.
  static Bstr Adopt(BSTR text) {
    Bstr owner;
    owner.m_text = text;
    return owner;
  }

  BSTR Get() const { return m_text; }
  std::wstring_view View() const { return BstrView(m_text); }
  BSTR Detach() { return std::exchange(m_text, nullptr); }

  // Empties the owner for a call that hands out a new text.
  BSTR* Put() {
    SysFreeString(Detach());
    return &m_text;
  }

  // Passes on the answer of a call that wrote through Put(), keeping its text only if it
  // succeeded: the platform's formatters can fail leaving behind a text that they have freed.
  HRESULT Kept(HRESULT hr) {
    if (FAILED(hr)) m_text = nullptr;
    return hr;
  }

 private:
  BSTR m_text = nullptr;
};

}  // namespace talmic
