#include "core/host_call.h"

#include "platform/probe.h"

namespace talmic {
namespace {

Context* RefuseHandle(const char* reason) {
  MessageBoxA(nullptr, reason, kProductName, MB_ICONHAND);
  return nullptr;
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

HostCall::HostCall(Context& ctx)
    : m_ctx(&ctx),
      m_nested(ctx.nHostCalls > 0 || ctx.program.IsRunning()),
      m_status(ctx.Status()),
      m_errorNumber(ctx.nErrorNumber),
      m_errorAction(ctx.nErrorAction),
      m_piece(ctx.nCurrentPiece),
      m_line(ctx.nLine) {
  ++ctx.nHostCalls;
  ctx.SetStatus(S_OK);
  if (m_nested) return;
  // What the call raises outside a compile or a run belongs to no line, least of all to the last
  // one that ran.
  ctx.nCurrentPiece = 0;
  ctx.nLine = 0;
}

HostCall::~HostCall() {
  --m_ctx->nHostCalls;
  if (!m_nested) return;
  m_ctx->SetStatus(m_status);
  m_ctx->nErrorNumber = m_errorNumber;
  m_ctx->nErrorAction = m_errorAction;
  m_ctx->nCurrentPiece = m_piece;
  m_ctx->nLine = m_line;
}

}  // namespace talmic
