// What every export does around its own few lines.
#pragma once

#include <string>

#include "core/host_call.h"
#include "platform/guard.h"
#include "platform/probe.h"
#include "platform/text.h"

namespace talmic {

// ---- The host's pointers
//
// Nothing that a host hands over is touched before it is probed (platform/probe.h): a pointer
// that is missing where one is needed, or that leads where nothing can be read or written, is
// refused with E_INVALIDARG and never crashes the host.

// A host's storage of a bound global, whose value the script reads from then on.
template <typename T>
HRESULT Storage(T* place) {
  return Out(place);
}
HRESULT Storage(BSTR* place);
HRESULT Storage(IDispatch** place);
HRESULT Storage(VARIANT* place);
HRESULT Storage(SAFEARRAY** place);

// Runs `body(ctx)` as one call of the host's, unless another thread is inside. No exception leaves
// it.
template <typename Body>
HRESULT WithContext(Context& ctx, Body&& body) {
  const HostCall call(ctx);
  if (!call) return E_SCRIPT_BUSY;
  return Guarded([&]() -> HRESULT { return body(ctx); });
}

// The same for the few exports whose call is not one of their own: it only lets the thread in.
template <typename Body>
HRESULT WithEntry(TalContext handle, Body&& body) {
  Context* ctx = GetContext(handle);
  if (!ctx) return E_HANDLE;
  const ContextEntry entry(*ctx);
  if (!entry) return E_SCRIPT_BUSY;
  return Guarded([&]() -> HRESULT { return body(*ctx); });
}

template <typename Body>
HRESULT WithContext(TalContext handle, Body&& body) {
  Context* ctx = GetContext(handle);
  return ctx ? WithContext(*ctx, body) : E_HANDLE;
}

// The same once every probe has passed; a bad handle is refused first.
template <typename Body>
HRESULT WithContext(TalContext handle, Probes probes, Body&& body) {
  return WithContext(handle, [&](Context& ctx) -> HRESULT {
    const HRESULT hr = FirstFailure(probes);
    return FAILED(hr) ? hr : body(ctx);
  });
}

template <typename Body>
HRESULT WithCompiledContext(TalContext handle, Body&& body) {
  return WithContext(handle, [&](Context& ctx) -> HRESULT {
    return ctx.state == ContextState::Compiled ? body(ctx) : E_SCRIPT_WRONG_STATE;
  });
}

// A text argument of either form, so that an ANSI export and its wide twin share one body. It is
// probed to its terminator when it is made.
class HostText {
 public:
  HostText() = default;  // none
  HostText(const char* text) : m_ansi(text), m_length(Probe().TextLength(text)) {}
  HostText(const wchar_t* text) : m_wide(text), m_length(Probe().TextLength(text)) {}

  // Whether there is a text that can be read.
  explicit operator bool() const { return m_length.has_value(); }

  // For a text that may be left out: S_OK for none or one that can be read.
  HRESULT Optional() const { return *this || (!m_ansi && !m_wide) ? S_OK : E_INVALIDARG; }

  // In characters or bytes, as given.
  size_t Length() const { return m_length.value_or(0); }

  // Empty for no text. Throws std::bad_alloc.
  std::wstring Wide() const {
    if (!*this) return {};
    return m_ansi ? AnsiToWide({m_ansi, *m_length}) : std::wstring(m_wide, *m_length);
  }

 private:
  const char* m_ansi = nullptr;
  const wchar_t* m_wide = nullptr;
  std::optional<size_t> m_length;
};

// The same for `body(ctx, text)` with a text that must be there, and the export's other pointers.
template <typename Body>
HRESULT WithText(TalContext handle, HostText text, Probes probes, Body&& body) {
  return WithContext(handle, [&](Context& ctx) -> HRESULT {
    const HRESULT hr = text ? FirstFailure(probes) : E_INVALIDARG;
    return FAILED(hr) ? hr : body(ctx, text.Wide());
  });
}

template <typename Body>
HRESULT WithText(TalContext handle, HostText text, Body&& body) {
  return WithText(handle, text, {}, body);
}

}  // namespace talmic
