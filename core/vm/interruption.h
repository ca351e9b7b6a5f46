// A request from another thread that the run under way in a context stop.
#pragma once

#include <windows.h>

#include <atomic>

namespace talmic {

// The run stops at its next poll, where the host's yield callback would be asked, by the same road
// as the callback's answer. The fast loop cannot afford to look at its context, so while any run
// anywhere is asked to stop, it polls as if every context had a yield callback.
class Interruption {
 public:
  Interruption() = default;
  Interruption(const Interruption&) = delete;
  ~Interruption() { Clear(); }

  // From any thread: asks the run under way to end with `reason`, a failure. False when none is.
  bool Request(HRESULT reason);

  // S_OK, or the reason that the run is to end with.
  HRESULT Reason() const { return m_reason.load(std::memory_order_acquire); }

  // On the context's own thread.
  void SetRunning(bool running) { m_running.store(running); }
  void Clear();

  static bool AnyRequested() { return s_nRequested.load(std::memory_order_relaxed) != 0; }

 private:
  std::atomic<HRESULT> m_reason = S_OK;
  std::atomic<bool> m_running = false;
  static inline std::atomic<int> s_nRequested = 0;  // of all contexts
};

inline bool Interruption::Request(HRESULT reason) {
  if (SUCCEEDED(reason) || !m_running.load()) return false;
  if (m_reason.exchange(reason) == S_OK) ++s_nRequested;
  return true;
}

inline void Interruption::Clear() {
  if (Reason() != S_OK && m_reason.exchange(S_OK) != S_OK) --s_nRequested;
}

}  // namespace talmic
