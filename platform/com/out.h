// Answering a COM caller through an out parameter.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string_view>
#include <type_traits>

namespace talmic {

template <typename T>
HRESULT ReturnValue(std::type_identity_t<T> value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// Hands out a copy for the caller to free; null for an empty text.
inline HRESULT ReturnText(std::wstring_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), text.size());
  return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

// For a parameter that the caller may leave null.
template <typename T>
void ReturnIfWanted(std::type_identity_t<T> value, T* out) {
  if (out) *out = value;
}

}  // namespace talmic
