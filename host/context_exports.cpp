// The exports that make, set up and free a context.

#include <utility>

#include "editor/window/script_edit.h"
#include "host/boundary.h"
#include "runtime/builtins.h"

namespace talmic {
namespace {

constexpr DWORD kMajorVersion = 4;
constexpr DWORD kMinorVersion = 230;
constexpr char kVersionText[] = "Verdane Talmic 4.230";

constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxFaceLength = 128;
constexpr size_t kNamePoolUnit = 1024;
constexpr int kMinNamePoolUnits = 2;
constexpr int kMaxNamePoolUnits = SymbolTable::kMaxNamePoolSize / kNamePoolUnit;

HRESULT CreateContext(HostText name, HINSTANCE instance, HWND owner, TalContext* handle) {
  if (const HRESULT hr = FirstFailure({name.Optional(), Out(handle)}); FAILED(hr)) return hr;
  *handle = nullptr;
  return Guarded([&] {
    auto ctx = CComPtr2<Context>::Adopt(new Context);
    ctx->szName = name.Wide().substr(0, kMaxNameLength);
    ctx->hInstance = instance;
    ctx->hwndOwner = ctx->hwndDebug = owner;
    if (talIsEditWindow(owner)) {
      ctx->pfnClearDebugCursor = ClearDebugCursor;
      ctx->pfnSetDebugCursor = SetDebugCursor;
    }
    const HRESULT hr = RegisterBuiltins(*ctx);
    if (SUCCEEDED(hr)) *handle = ctx.Detach();
    return hr;
  });
}

HRESULT FreeContext(Context& ctx) {
  // The script dispatch can keep a context alive; its references are not the handle's to give up.
  if (std::exchange(ctx.bHandleFreed, true)) return E_HANDLE;
  if (talIsEditWindow(ctx.hwndDebug)) {
    if (ctx.pfnClearDebugCursor) ctx.pfnClearDebugCursor(&ctx, ctx.hwndDebug);
    SendMessageA(ctx.hwndDebug, EDM_ATTACHCONTEXT, 0, 0);
  }
  ctx.Release();
  return S_OK;
}

template <typename Char>
HRESULT SetDialogFont(TalContext handle, WORD pointSize, const Char* face) {
  return WithText(handle, face, [&](Context& ctx, std::wstring wideFace) {
    ctx.wFontSize = pointSize;
    if (HostText(face).Length() > kMaxFaceLength) return E_SCRIPT_LIMIT;
    ctx.szFontFace = std::move(wideFace);
    return S_OK;
  });
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talCreateContextA(const char* name, HINSTANCE instance, HWND owner,
                                 TalContext* handle) {
  return CreateContext(name, instance, owner, handle);
}

HRESULT WINAPI talCreateContextW(const wchar_t* name, HINSTANCE instance, HWND owner,
                                 TalContext* handle) {
  return CreateContext(name, instance, owner, handle);
}

HRESULT WINAPI talFreeContext(TalContext handle) { return WithContext(handle, FreeContext); }

HRESULT WINAPI talSetUserParam(TalContext handle, DWORD_PTR value) {
  return WithEntry(handle, [&](Context& ctx) {
    ctx.lParam = value;
    return S_OK;
  });
}

// Its refusals are its value.
DWORD_PTR WINAPI talGetUserParam(TalContext handle) {
  DWORD_PTR value = 0;
  const HRESULT hr = WithEntry(handle, [&](const Context& ctx) {
    value = ctx.lParam;
    return S_OK;
  });
  return SUCCEEDED(hr) ? value : static_cast<DWORD_PTR>(hr);
}

HRESULT WINAPI talSetOption(TalContext handle, DWORD mask, BOOL on) {
  return WithContext(handle, [&](Context& ctx) {
    if (!(mask & TAL_OPTION_ALL)) return E_INVALIDARG;
    ctx.dwOptions = on ? ctx.dwOptions | mask : ctx.dwOptions & ~mask;
    return S_OK;
  });
}

HRESULT WINAPI talSetDialogFontA(TalContext handle, WORD pointSize, const char* face) {
  return SetDialogFont(handle, pointSize, face);
}

HRESULT WINAPI talSetDialogFontW(TalContext handle, WORD pointSize, const wchar_t* face) {
  return SetDialogFont(handle, pointSize, face);
}

HRESULT WINAPI talSetSymbolTableSize(int size) {
  if (size < kMinNamePoolUnits || size > kMaxNamePoolUnits) return E_INVALIDARG;
  SymbolTable::SetDefaultNamePoolSize(size * kNamePoolUnit);
  return S_OK;
}

// It has no result to refuse with, so it writes only where it can.
const char* WINAPI talVersion(DWORD* major, DWORD* minor) {
  if (major && SUCCEEDED(Out(major))) *major = kMajorVersion;
  if (minor && SUCCEEDED(Out(minor))) *minor = kMinorVersion;
  return kVersionText;
}
