// The exports that register a host's callbacks, and the one through which a callback fails.

#include "host/boundary.h"

namespace talmic {
namespace {

template <typename Function>
HRESULT Register(TalContext handle, Function Context::*slot, Function callback) {
  return WithContext(handle, {Callback(callback)}, [&](Context& ctx) {
    ctx.*slot = callback;
    return S_OK;
  });
}

// The one export whose error is meant for the run around it, so it is no HostCall.
HRESULT SetErrorCode(TalContext handle, HRESULT hr, short number, HostText detail) {
  return WithEntry(handle, [&](Context& ctx) {
    if (FAILED(detail.Optional())) return E_INVALIDARG;
    const std::wstring text = detail.Wide();
    ctx.SetStatus(S_OK);
    if (hr == E_SCRIPT_RUNTIME) ctx.nErrorNumber = number;
    ctx.RaiseError(hr, detail ? text.c_str() : nullptr);
    return S_OK;
  });
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talRegisterOutputCallbackA(TalContext handle, OutputCallback callback) {
  return Register(handle, &Context::pfnOutputA, callback);
}

HRESULT WINAPI talRegisterOutputCallbackW(TalContext handle, OutputCallback callback) {
  return Register(handle, &Context::pfnOutputW, callback);
}

HRESULT WINAPI talRegisterUndefFuncCallbackA(TalContext handle, UndefFuncCallbackA callback) {
  return Register(handle, &Context::pfnUndefFuncA, callback);
}

HRESULT WINAPI talRegisterUndefFuncCallbackW(TalContext handle, UndefFuncCallbackW callback) {
  return Register(handle, &Context::pfnUndefFuncW, callback);
}

HRESULT WINAPI talRegisterUndefVarCallbackA(TalContext handle, UndefVarCallbackA callback) {
  return Register(handle, &Context::pfnUndefVarA, callback);
}

HRESULT WINAPI talRegisterUndefVarCallbackW(TalContext handle, UndefVarCallbackW callback) {
  return Register(handle, &Context::pfnUndefVarW, callback);
}

HRESULT WINAPI talRegisterParseFuncCallbackA(TalContext handle, ParseFuncCallbackA callback) {
  return Register(handle, &Context::pfnParseFuncA, callback);
}

HRESULT WINAPI talRegisterParseFuncCallbackW(TalContext handle, ParseFuncCallbackW callback) {
  return Register(handle, &Context::pfnParseFuncW, callback);
}

HRESULT WINAPI talRegisterDimVarCallbackA(TalContext handle, DimVarCallbackA callback) {
  return Register(handle, &Context::pfnDimVarA, callback);
}

HRESULT WINAPI talRegisterDimVarCallbackW(TalContext handle, DimVarCallbackW callback) {
  return Register(handle, &Context::pfnDimVarW, callback);
}

HRESULT WINAPI talRegisterGetProcAddrCallbackA(TalContext handle, GetProcAddrCallbackA callback) {
  return Register(handle, &Context::pfnGetProcAddrA, callback);
}

HRESULT WINAPI talRegisterGetProcAddrCallbackW(TalContext handle, GetProcAddrCallbackW callback) {
  return Register(handle, &Context::pfnGetProcAddrW, callback);
}

HRESULT WINAPI talRegisterYieldCallback(TalContext handle, YieldCallback callback) {
  return Register(handle, &Context::pfnYield, callback);
}

HRESULT WINAPI talRegisterDebugCursorCallbacks(TalContext handle, ClearDebugCursorCallback clear,
                                               SetDebugCursorCallback set) {
  return WithContext(handle, {Callback(clear), Callback(set)}, [&](Context& ctx) {
    ctx.pfnClearDebugCursor = clear;
    ctx.pfnSetDebugCursor = set;
    ctx.program.ReportStopPosition();
    return S_OK;
  });
}

HRESULT WINAPI talSetErrorCodeA(TalContext handle, HRESULT hr, short number, const char* detail) {
  return SetErrorCode(handle, hr, number, detail);
}

HRESULT WINAPI talSetErrorCodeW(TalContext handle, HRESULT hr, short number,
                                const wchar_t* detail) {
  return SetErrorCode(handle, hr, number, detail);
}
