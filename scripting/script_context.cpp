// The only place where the engine reaches into a Context.

#include "scripting/script_context.h"

#include <mutex>
#include <utility>

#include "core/errors/numbers.h"
#include "core/host_call.h"

namespace talmic {
namespace {

// A numbered error takes the form in which Automation clients expect it.
HRESULT CodeForSite(const Context& ctx) {
  const HRESULT hr = ctx.Status();
  const bool isNumbered = hr == E_SCRIPT_RUNTIME || hr == DISP_E_EXCEPTION;
  return isNumbered && ctx.nErrorNumber != 0 ? HResultFromErrorNumber(ctx.nErrorNumber) : hr;
}

ScriptFailure FailureOf(const Context& ctx) {
  const ErrorRecord& record = ctx.errorRecord;
  const ULONG column = record.hresult == E_SCRIPT_SYNTAX ? record.column + 1 : 0;
  return {CodeForSite(ctx), record.message ? record.message : L"", record.line, column};
}

// The error is read inside the call: afterwards the record is that of the run around it, and the
// context may be gone.
template <typename Work>
Outcome Perform(Context* ctx, Work&& work) {
  if (!ctx) return {E_HANDLE};
  const HostCall call(*ctx);
  if (!call) return {E_SCRIPT_BUSY};
  const HRESULT hr = work(*ctx);
  // A run that was interrupted ends with what the host asked for, and has no error to report.
  const bool interrupted = hr == ctx->interruption.Reason();
  if (SUCCEEDED(hr) || !ctx->Failed() || interrupted) return {hr};
  return {hr, FailureOf(*ctx)};
}

}  // namespace

HRESULT ScriptContext::Create() {
  TalContext handle = nullptr;
  const HRESULT hr = talCreateContextA("Talmic", nullptr, nullptr, &handle);
  Unique<TalContext, talFreeContext> old(handle);
  {
    const std::lock_guard lock(m_cs);
    std::swap(m_hContext, old);
  }
  old.reset();  // outside the lock: its objects' destructors may call anywhere
  if (FAILED(hr)) return hr;
  Inner()->bInterruptible = true;
  return talSetOption(handle, TAL_OPTION_SCRIPT_ENGINE, TRUE);
}

bool ScriptContext::Interrupt(HRESULT reason) {
  const std::lock_guard lock(m_cs);
  return Inner() && Inner()->interruption.Request(reason);
}

Context* ScriptContext::Inner() const { return static_cast<Context*>(Handle()); }

Outcome ScriptContext::Compile(std::wstring_view code) {
  return Perform(Inner(), [&](Context& ctx) { return ctx.Compile(code); });
}

Outcome ScriptContext::Execute() {
  return Perform(Inner(), [](Context& ctx) { return ctx.program.Execute(); });
}

Outcome ScriptContext::CallProcedure(EntryHandle entry, VARIANT* result,
                                     std::span<VARIANT> arguments) {
  DISPPARAMS params{.rgvarg = arguments.data(), .cArgs = arguments.size()};
  return Perform(Inner(), [&](Context& ctx) {
    return ctx.program.CallProcedureByEntry(entry, &params, result);
  });
}

std::optional<EntryHandle> ScriptContext::LookupSymbol(std::wstring_view name) {
  const SymbolRecord* symbol = Inner() ? Inner()->symbols.Lookup(name) : nullptr;
  if (!symbol) return std::nullopt;
  return symbol->nSelf;
}

void ScriptContext::SetDebugNotify(InstructionObserver* observer) {
  if (!Inner()) return;
  Program& program = Inner()->program;
  program.SetDebugNotify(observer);
  if (observer) return;
  for (int ip = 0; ip < program.GetPosition(); ++ip) {
    const SourcePosition position = program.PositionOf(ip);
    if (program.Code()[ip].breakpoint) program.ClearBreakpoint(position.piece, position.line);
  }
}

}  // namespace talmic
