#include "core/vm/program.h"

#include <algorithm>

#include "core/context.h"
#include "core/vm/executor.h"

namespace talmic {

std::vector<uint16_t> WholePieces(std::span<const Instruction> code) {
  constexpr int kLowBits = 256;
  std::vector<uint16_t> pieces;
  pieces.reserve(code.size());
  int piece = 1;
  for (const Instruction& in : code) {
    // The first number from the one before that has the instruction's low bits.
    piece += (static_cast<int>(in.piece) - piece) & (kLowBits - 1);
    pieces.push_back(static_cast<uint16_t>(std::min(piece, 0xFFFF)));
  }
  return pieces;
}

Program::Program(Context& ctx) : m_ctx(ctx) {}

Program::~Program() = default;

int Program::Emit(Opcode op, int a, int b, int c) {
  Unlink();
  if (GetPosition() == kMaxInstructions) {
    m_ctx.RaiseError(E_SCRIPT_TOO_LARGE);
  } else {
    Instruction in{op, static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                   static_cast<uint16_t>(c)};
    in.line = m_ctx.nLine;
    in.piece = m_ctx.nCurrentPiece;
    m_code.push_back(in);
    m_pieces.push_back(m_ctx.nCurrentPiece);
  }
  return GetPosition() - 1;
}

void Program::Truncate(int count) {
  Unlink();
  m_nBreakpoints -= std::count_if(m_code.begin() + count, m_code.end(),
                                  [](const Instruction& in) { return in.breakpoint; });
  m_code.resize(count);
  m_pieces.resize(count);
}

void Program::SetCode(std::vector<Instruction> code) {
  Unlink();
  m_pieces = WholePieces(code);
  m_code = std::move(code);
  for (Instruction& in : m_code) in.breakpoint = false;
  m_nBreakpoints = 0;
}

// Releasing a stopped run's objects can run the script, so that comes first.
void Program::Unlink() {
  while (IsStopped()) Reset();
  m_executor.reset();
}

Executor& Program::Linked() {
  if (!m_executor) m_executor = std::make_unique<Executor>(m_ctx, m_code);
  return *m_executor;
}

HRESULT Program::Run(StepMode mode, SourcePosition* stop) {
  if (mode != StepMode::Plain) ClearDebugCursor();
  const bool resumes = mode != StepMode::Plain && IsStopped();
  return ShowingStop(resumes ? Linked().Resume(mode) : Linked().Start(mode), stop);
}

HRESULT Program::Execute() {
  return Run(HasBreakpoints() || IsStopped() ? StepMode::Go : StepMode::Plain);
}

void Program::ClearDebugCursor() {
  if (m_ctx.pfnClearDebugCursor) m_ctx.pfnClearDebugCursor(&m_ctx, m_ctx.hwndDebug);
}

void Program::SetDebugCursor(SourcePosition position) {
  if (!m_ctx.pfnSetDebugCursor) return;
  m_ctx.pfnSetDebugCursor(&m_ctx, m_ctx.hwndDebug, position.piece, position.line);
}

HRESULT Program::ShowingStop(HRESULT outcome, SourcePosition* stop) {
  const SourcePosition position =
      outcome == S_SCRIPT_PAUSED ? ReportStopPosition() : SourcePosition{};
  if (stop) *stop = position;
  return outcome;
}

SourcePosition Program::ReportStopPosition() {
  if (!IsStopped() || m_executor->StoppedRun()->ip == GetPosition()) return {};
  const SourcePosition position = PositionOf(m_executor->StoppedRun()->ip);
  SetDebugCursor(position);
  return position;
}

bool Program::IsRunning() const { return m_executor && m_executor->IsRunning(); }

bool Program::IsStopped() const { return m_executor && m_executor->StoppedRun(); }

void Program::Reset() {
  if (m_executor) m_executor->ForgetStop();
}

int Program::CurrentInstruction() const {
  return m_executor ? m_executor->CurrentInstruction() : -1;
}

Variable& Program::CellOf(int slot) {
  return m_executor ? m_executor->CellOf(slot) : m_ctx.store[slot];
}

Variable* Program::FindLocal(int symbol) {
  return m_executor ? m_executor->FindLocal(symbol) : nullptr;
}

HRESULT Program::MarkBreakpoint(int piece, int line, bool set) {
  const SourcePosition position{piece, line};
  int ip = 0;
  while (ip < GetPosition() && PositionOf(ip) != position) ++ip;
  if (ip == GetPosition()) return E_FAIL;
  Instruction& first = m_code[ip];
  m_nBreakpoints += set - first.breakpoint;
  first.breakpoint = set;
  return S_OK;
}

void Program::ShowBreakpoints(HWND window, UINT message) const {
  for (int ip = 0; ip < GetPosition(); ++ip) {
    if (m_code[ip].breakpoint) SendMessageW(window, message, TRUE, m_code[ip].line);
  }
}

}  // namespace talmic
