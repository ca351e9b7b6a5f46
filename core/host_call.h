// The way into a Context from outside: the handle check, the one thread that may be inside, and the
// span of one call.
#pragma once

#include <optional>

#include "core/context.h"
#include "core/errors/err.h"

namespace talmic {

// Titles the boxes that belong to no context.
inline constexpr char kProductName[] = "Verdane Talmic";

// The context behind a handle, or null. A handle that is neither null nor alive is the host's
// mistake, which a message box tells it. It reads the record and writes nothing.
Context* GetContext(TalContext handle);

// Lets one thread at a time into a context, and that thread again from its callbacks, and keeps the
// context alive meanwhile, even if the host frees it. Another thread is turned away before it
// touches anything: it is refused, and the context is as it was.
class ContextEntry {
 public:
  explicit ContextEntry(Context& ctx);
  ContextEntry(const ContextEntry&) = delete;
  ~ContextEntry();

  // Whether the thread got in.
  explicit operator bool() const { return m_ctx != nullptr; }
  // Whether it was inside already.
  bool IsNested() const { return m_nested; }

 private:
  Context* m_ctx = nullptr;
  bool m_nested = false;
};

// One call of the host's: it gives the call a clean status and, unless a compile or a run is under
// way, no source position.
// A call made from a callback puts back what the compile or run around it had recorded: its own
// failure reaches the host as its result, and no further. The host's answer to the callback, or
// what it set with talSetErrorCode, is thus what the script sees, whatever ran in between.
class HostCall {
 public:
  explicit HostCall(Context& ctx);
  HostCall(const HostCall&) = delete;
  ~HostCall();

  // False for a thread that another one keeps out: then nothing of the context may be touched.
  explicit operator bool() const { return static_cast<bool>(m_entry); }

 private:
  ContextEntry m_entry;
  Context& m_ctx;
  bool m_nested = false;  // a compile or a run is waiting for this call to return
  HRESULT m_status = S_OK;
  int m_errorNumber = 0;
  ErrorAction m_errorAction = TAL_ACTION_CONTINUE;
  int m_piece = 0;
  int m_line = 0;
  std::optional<Err::State> m_err;  // what the script's Err said, if it could be kept
};

}  // namespace talmic
