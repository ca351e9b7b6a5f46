// The built-ins that get hold of Automation objects.
#pragma once

#include "runtime/builtin.h"

namespace talmic::builtins {

CComPtr2<IDispatch> CreateObject(Context& ctx, const std::wstring& progId);

// GetObject: what a display name stands for, or a new object of the class, loaded from the file.
CComPtr2<IDispatch> OpenObject(Context& ctx, const SystemName& path, const std::wstring& progId);

// The New operator. The compiler has made sure that the library is the host's.
CComPtr2<IDispatch> NewObject(Context& ctx, std::wstring_view library, std::wstring className);

}  // namespace talmic::builtins
