// The library as a Windows module.
#pragma once

#include <windows.h>

#include <string>

namespace talmic {

// Where the resources are. Set when the library is loaded.
inline HINSTANCE g_hInstance = nullptr;

// The full path of the library's file.
std::wstring ModulePath();

}  // namespace talmic
