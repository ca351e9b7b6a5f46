#include "core/host_call.h"

#include "platform/probe.h"

namespace talmic {
namespace {

Context* RefuseHandle(const char* reason) {
  MessageBoxA(nullptr, reason, kProductName, MB_ICONHAND);
  return nullptr;
}

// What the script's Err said before a call from the host, unless there is no memory to keep it.
std::optional<Err::State> SaveErr(const Context& ctx) noexcept {
  if (!ctx.pErr) return std::nullopt;
  try {
    return ctx.pErr->Save();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

Context* GetContext(TalContext handle) {
  if (!handle) return nullptr;
  if (!Probe().CanWrite(handle, sizeof(Context)))
    return RefuseHandle("Exception occurred in GetContext");

  Context* ctx = static_cast<Context*>(handle);
  if (ctx->pCtx == ctx) return ctx;
  char reason[128];
  wsprintfA(reason, "Error in GetContext: pCtx(%x) != pCtx->pCtx(%x) lParam: %x state: %x", ctx,
            ctx->pCtx, ctx->lParam, ctx->state);
  return RefuseHandle(reason);
}

// The owner's identifier is taken in one step with the test that nobody else holds it; what the
// owner does inside then happens before whatever the next owner does.
ContextEntry::ContextEntry(Context& ctx) {
  const DWORD self = GetCurrentThreadId();
  DWORD owner = Context::kNoThread;
  if (!ctx.dwOwnerThread.compare_exchange_strong(owner, self, std::memory_order_acquire) &&
      owner != self) {
    return;
  }
  m_ctx = &ctx;
  m_nested = ctx.nHostCalls > 0;
  ++ctx.nHostCalls;
  ctx.AddRef();
  // A request that came too late for the last call is not meant for this one.
  if (!m_nested) ctx.interruption.Clear();
}

// The last one out lets the next thread in only once the context no longer needs it, and not at
// all when it has gone. Calls that its destruction brings back in are nested in this one.
ContextEntry::~ContextEntry() {
  if (!m_ctx) return;
  Context& ctx = *m_ctx;
  if (m_nested) {
    --ctx.nHostCalls;
    ctx.Release();
    return;
  }
  if (ctx.Release() == 0) return;
  ctx.interruption.Clear();
  ctx.nHostCalls = 0;
  ctx.dwOwnerThread.store(Context::kNoThread, std::memory_order_release);
}

HostCall::HostCall(Context& ctx) : m_entry(ctx), m_ctx(ctx) {
  if (!m_entry) return;
  m_nested = m_entry.IsNested() || ctx.program.IsRunning();
  m_status = ctx.Status();
  m_errorNumber = ctx.nErrorNumber;
  m_errorAction = ctx.nErrorAction;
  m_piece = ctx.nCurrentPiece;
  m_line = ctx.nLine;
  ctx.SetStatus(S_OK);
  if (m_nested) {
    m_err = SaveErr(ctx);
    return;
  }
  // What the call raises outside a compile or a run belongs to no line, least of all to the last
  // one that ran.
  ctx.nCurrentPiece = 0;
  ctx.nLine = 0;
}

HostCall::~HostCall() {
  if (!m_entry || !m_nested) return;
  // A host's E_SCRIPT_RUNTIME carries the number of a call that failed inside it, if it has none
  // of its own already.
  if (FAILED(m_status) || !m_ctx.Failed()) m_ctx.nErrorNumber = m_errorNumber;
  m_ctx.SetStatus(m_status);
  m_ctx.nErrorAction = m_errorAction;
  m_ctx.nCurrentPiece = m_piece;
  m_ctx.nLine = m_line;
  if (m_err && m_ctx.pErr) m_ctx.pErr->Restore(std::move(*m_err));
}

}  // namespace talmic
