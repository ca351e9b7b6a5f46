// Break reasons and resume actions.

#include "scripting/debug/break_control.h"

namespace talmic {

std::optional<BREAKREASON> BreakControl::ReasonToBreak(BREAKPOINT_STATE breakpoint) const {
  const APPBREAKFLAGS flags = m_appBreakFlags;
  if (flags & APPBREAKFLAG_DEBUGGER_BLOCK) return BREAKREASON_DEBUGGER_BLOCK;
  if (flags & APPBREAKFLAG_DEBUGGER_HALT) return BREAKREASON_DEBUGGER_HALT;
  if (flags & APPBREAKFLAG_STEP) return BREAKREASON_STEP;
  if (breakpoint == BREAKPOINT_ENABLED) return BREAKREASON_BREAKPOINT;
  if (m_stepMode == StepMode::AtNext) return BREAKREASON_STEP;
  if (m_stepMode == StepMode::AtDepthZero && m_stepDepth == 0) return BREAKREASON_STEP;
  return std::nullopt;
}

void BreakControl::Resume(BREAKRESUMEACTION action) {
  switch (action) {
    case BREAKRESUMEACTION_STEP_INTO:
      m_stepMode = StepMode::AtNext;
      break;
    case BREAKRESUMEACTION_STEP_OVER:
    case BREAKRESUMEACTION_STEP_OUT:
      m_stepMode = StepMode::AtDepthZero;
      m_stepDepth = action == BREAKRESUMEACTION_STEP_OUT ? 1 : 0;
      break;
    default:
      StopStepping();
  }
}

}  // namespace talmic
