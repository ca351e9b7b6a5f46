// The exports that save and load compiled code.
#include <climits>

#include "core/image/image.h"
#include "host/boundary.h"
#include "platform/probe.h"

using namespace talmic;

namespace {

// A host gives no length with an image. None that the compiler can make comes near this.
constexpr size_t kMaxImageSize = 256 * 1024 * 1024;

}  // namespace

HRESULT WINAPI talGetCompiledCodeSize(TalContext handle, DWORD* size) {
  return WithContext(handle, {Out(size)}, [&](Context& ctx) { return GetImageSize(ctx, *size); });
}

HRESULT WINAPI talGetCompiledCode(TalContext handle, void* buffer, DWORD size) {
  const bool fits = size <= LONG_MAX && buffer && Probe().CanWrite(buffer, size);
  return WithContext(handle, {fits ? S_OK : E_INVALIDARG}, [&](Context& ctx) {
    return WriteImage(ctx, {static_cast<char*>(buffer), size});
  });
}

HRESULT WINAPI talSetCompiledCode(TalContext handle, const void* image) {
  return WithContext(handle, [&](Context& ctx) {
    if (!image) return E_INVALIDARG;
    return ReadImage(
        ctx, {static_cast<const char*>(image), Probe().ReadableBytes(image, kMaxImageSize)});
  });
}

HRESULT WINAPI talSaveCompiledCodeA(TalContext handle, const char* path) {
  return WithText(handle, path, SaveImage);
}

HRESULT WINAPI talSaveCompiledCodeW(TalContext handle, const wchar_t* path) {
  return WithText(handle, path, SaveImage);
}

HRESULT WINAPI talLoadCompiledCodeA(TalContext handle, const char* path) {
  return WithText(handle, path, LoadImageFile);
}

HRESULT WINAPI talLoadCompiledCodeW(TalContext handle, const wchar_t* path) {
  return WithText(handle, path, LoadImageFile);
}
