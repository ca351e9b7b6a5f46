// The life of a Context and its queue of source pieces.

#include "core/context.h"

#include <cstddef>

#include "core/errors/err.h"

namespace talmic {
namespace {

// GetVersion sets this bit on the family of Windows that has no wide functions.
constexpr DWORD kAnsiOnlyWindows = 0x80000000;

}  // namespace

static_assert(sizeof(ErrorRecord) == 44 && offsetof(ErrorRecord, hresult) == 8 &&
              offsetof(ErrorRecord, piece) == 16 && offsetof(ErrorRecord, column) == 24 &&
              offsetof(ErrorRecord, number) == 28 && offsetof(ErrorRecord, message) == 32);

Context::Context() : bAnsi(GetVersion() & kAnsiOnlyWindows) {}

Context::~Context() {
  CleanupContext();
  // A stale handle must not find its proof of life, and a plain store would be optimised away.
  SecureZeroMemory(&pCtx, sizeof pCtx);
}

ULONG Context::Release() {
  if (nRefs == 1) CleanupContext();
  if (--nRefs > 0) return nRefs;
  delete this;
  return 0;
}

void Context::CleanupContext() {
  program.Reset();
  pDefaultDispatch = nullptr;
  store.ClearValues();
}

HRESULT Context::AppendSource(SourcePiece piece) {
  if (pieces.size() >= kMaxPieces) return E_SCRIPT_LIMIT;
  pieces.push_back(std::move(piece));
  state = ContextState::SourceAdded;
  return S_OK;
}

}  // namespace talmic
