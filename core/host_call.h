// The way into a Context from outside: the handle check, and the span of one call.
#pragma once

#include "core/context.h"

namespace talmic {

// Titles the boxes that belong to no context.
inline constexpr char kProductName[] = "Verdane Talmic";

// The context behind a handle, or null. A handle that is neither null nor alive is the host's
// mistake, which a message box tells it.
Context* GetContext(TalContext handle);

// Keeps the context alive, even if the host frees it meanwhile, and gives the call a clean status
// and, unless a compile or a run is under way, no source position.
// A call made from a callback puts back what the compile or run around it had recorded: its own
// failure reaches the host as its result, and no further.
class HostCall {
 public:
  explicit HostCall(Context& ctx);
  HostCall(const HostCall&) = delete;
  ~HostCall();

 private:
  CComPtr2<Context> m_ctx;
  bool m_nested;  // a compile or a run is waiting for this call to return
  HRESULT m_status;
  int m_errorNumber;
  ErrorAction m_errorAction;
  int m_piece;
  int m_line;
};

}  // namespace talmic
