#include "platform/module.h"

namespace talmic {

std::wstring ModulePath() {
  for (std::wstring path(MAX_PATH, L'\0');; path.resize(path.size() * 2)) {
    const DWORD length = GetModuleFileNameW(g_hInstance, path.data(), path.size());
    if (length < path.size()) return path.substr(0, length);
  }
}

}  // namespace talmic
