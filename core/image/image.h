// Saving a context's compiled code, and loading it into a fresh context in place of source.
#pragma once

#include <span>
#include <string>

#include "core/context.h"

namespace talmic {

struct WrittenImage {
  std::string bytes;
  size_t nReportedSize = 0;  // what a host is told to make room for; never less than the bytes
};

// Changes nothing in the context. What an image cannot carry raises an error that says so: a record
// inside a record, a named argument, a constant that is Null or of more than 32,767 characters.
HRESULT WriteImage(Context& ctx, WrittenImage& written);

// `bytes` may go on after the image. One that is damaged raises E_SCRIPT_INVALID_IMAGE and leaves
// the context fresh; a context that is not fresh raises E_FAIL.
HRESULT ReadImage(Context& ctx, std::span<const char> bytes);

HRESULT SaveImage(Context& ctx, const std::wstring& path);
HRESULT LoadImageFile(Context& ctx, const std::wstring& path);

}  // namespace talmic
