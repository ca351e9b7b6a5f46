// What every export does around its own few lines.
#pragma once

#include <string>

#include "core/host_call.h"
#include "platform/guard.h"
#include "platform/text.h"

namespace talmic {

// Runs `body(ctx)` as one call of the host's. No exception leaves it.
template <typename Body>
HRESULT WithContext(Context& ctx, Body&& body) {
  const HostCall call(ctx);
  return Guarded([&]() -> HRESULT { return body(ctx); });
}

template <typename Body>
HRESULT WithContext(TalContext handle, Body&& body) {
  Context* ctx = GetContext(handle);
  return ctx ? WithContext(*ctx, body) : E_HANDLE;
}

template <typename Body>
HRESULT WithCompiledContext(TalContext handle, Body&& body) {
  return WithContext(handle, [&](Context& ctx) -> HRESULT {
    return ctx.state == ContextState::Compiled ? body(ctx) : E_SCRIPT_WRONG_STATE;
  });
}

// A text argument of either form, so that an ANSI export and its wide twin share one body.
class HostText {
 public:
  HostText(const char* text) : m_ansi(text) {}
  HostText(const wchar_t* text) : m_wide(text) {}

  explicit operator bool() const { return m_ansi || m_wide; }

  // Empty for a null pointer. Throws std::bad_alloc.
  std::wstring Wide() const { return m_ansi ? AnsiToWide(m_ansi) : m_wide ? m_wide : L""; }

 private:
  const char* m_ansi = nullptr;
  const wchar_t* m_wide = nullptr;
};

// The same for `body(ctx, text)` with a text that must not be null.
template <typename Body>
HRESULT WithText(TalContext handle, HostText text, Body&& body) {
  return WithContext(handle, [&](Context& ctx) -> HRESULT {
    return text ? body(ctx, text.Wide()) : E_INVALIDARG;
  });
}

}  // namespace talmic
