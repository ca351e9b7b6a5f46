// The boundary that no exception crosses. Every export, COM method and callback from Windows whose
// body can throw runs it in one of these.
#pragma once

#include <windows.h>

#include <new>

namespace talmic {

// The body's result; E_OUTOFMEMORY when it runs out of memory, E_FAIL for any other exception.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// For callers that take no HRESULT, such as window procedures: the body's result, or `fallback`.
template <typename Result, typename Body>
Result GuardedOr(Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

}  // namespace talmic
