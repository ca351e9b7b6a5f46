// Saving a context's compiled code, and loading it into a fresh context in place of source.
#pragma once

#include <span>
#include <string>

#include "core/context.h"

namespace talmic {

// Writing changes nothing in the context. What an image cannot carry raises an error that says so:
// a record inside a record, a named argument, a text of more than 32,767 characters.

// The room that WriteImage needs, or somewhat more.
HRESULT GetImageSize(Context& ctx, DWORD& size);

// E_SCRIPT_LIMIT when the image does not fit.
HRESULT WriteImage(Context& ctx, std::span<char> buffer);

HRESULT SaveImage(Context& ctx, const std::wstring& path);

// `bytes` may go on after the image. One that is damaged raises E_SCRIPT_INVALID_IMAGE and leaves
// the context fresh; a context that is not fresh raises E_FAIL. When memory runs out halfway, the
// context takes no source either.
HRESULT ReadImage(Context& ctx, std::span<const char> bytes);

HRESULT LoadImageFile(Context& ctx, const std::wstring& path);

}  // namespace talmic
