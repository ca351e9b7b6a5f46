// Owners of Windows' handles.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace talmic {

template <auto Close>
struct Closer {
  template <typename Handle>
  void operator()(Handle handle) const {
    Close(handle);
  }
};

// Owns a handle that is null when there is none and that `Close` gives back.
template <typename Handle, auto Close>
using Unique = std::unique_ptr<std::remove_pointer_t<Handle>, Closer<Close>>;

using UniqueHandle = Unique<HANDLE, CloseHandle>;
using UniqueFind = Unique<HANDLE, FindClose>;
using UniqueLibrary = Unique<HMODULE, FreeLibrary>;
using UniqueKey = Unique<HKEY, RegCloseKey>;
using UniqueMenu = Unique<HMENU, DestroyMenu>;

template <typename Object>
using UniqueGdi = Unique<Object, DeleteObject>;

// For the file functions, which say "none" with INVALID_HANDLE_VALUE.
inline HANDLE NullIfInvalid(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// A library's export as a pointer of type `Function`, or null.
template <typename Function>
Function FindExport(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace talmic
