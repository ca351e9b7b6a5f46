// Decides where a debugged run breaks, from the application's flags and the debugger's last answer.
#pragma once

#include <activdbg.h>

#include <atomic>
#include <optional>

namespace talmic {

// The depth counts token runs, not calls: stepping over is therefore stepping by one instruction,
// and stepping out runs on to the next breakpoint.
class BreakControl {
 public:
  // May come from the debugger's thread.
  void SetBreakFlags(APPBREAKFLAGS flags) { m_appBreakFlags = flags; }

  // Nothing when the run goes on.
  std::optional<BREAKREASON> ReasonToBreak(BREAKPOINT_STATE breakpoint) const;

  void Resume(BREAKRESUMEACTION action);
  void StopStepping() { m_stepMode = StepMode::None; }

  void EnterBlock() { ++m_stepDepth; }
  void LeaveBlock() {
    if (m_stepDepth > 0) --m_stepDepth;
  }

 private:
  enum class StepMode { None, AtNext, AtDepthZero };

  std::atomic<APPBREAKFLAGS> m_appBreakFlags = 0;
  StepMode m_stepMode = StepMode::None;
  ULONG m_stepDepth = 0;
};

}  // namespace talmic
