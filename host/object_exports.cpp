// The exports that connect a script with COM objects and type libraries.

#include <io.h>

#include "core/errors/numbers.h"
#include "host/boundary.h"
#include "host/script_dispatch.h"
#include "platform/com/type_info.h"
#include "platform/html_dialog.h"

namespace talmic {
namespace {

HRESULT AddTypeLibFile(Context& ctx, const std::wstring& path) {
  if (ctx.pTypeLib) return E_SCRIPT_LIMIT;
  return LoadTypeLibEx(path.c_str(), REGKIND_DEFAULT, ctx.pTypeLib.Put());
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talAddTypeLibReference(TalContext handle, ITypeLib* library) {
  const Probes probes = {library ? OptionalObject(library, kTypeLibMethods) : E_INVALIDARG};
  return WithContext(handle, probes, [&](Context& ctx) {
    if (ctx.pTypeLib) return E_SCRIPT_LIMIT;
    ctx.pTypeLib = library;
    return S_OK;
  });
}

HRESULT WINAPI talAddTypeLibFileRefA(TalContext handle, const char* path, DWORD) {
  return WithText(handle, path, AddTypeLibFile);
}

HRESULT WINAPI talAddTypeLibFileRefW(TalContext handle, const wchar_t* path, DWORD) {
  return WithText(handle, path, AddTypeLibFile);
}

// A refused object keeps the reference that it was handed with.
HRESULT WINAPI talSetDefaultDispatch(TalContext handle, DWORD, IDispatch* object) {
  return WithContext(handle, {OptionalObject(object, kDispatchMethods)}, [&](Context& ctx) {
    const auto handedOver = CComPtr2<IDispatch>::Adopt(object);
    ctx.pDefaultDispatch = object;
    ctx.store[ctx.nDefaultSlot].Assign(ctx, Value::Object(object));
    if (ctx.state != ContextState::Compiled) ctx.pDefaultTypeComp = BinderOf(object);
    return S_OK;
  });
}

HRESULT WINAPI talGetScriptDispatch(TalContext handle, IDispatch** dispatch) {
  return WithContext(handle, {Out(dispatch)}, [&](Context& ctx) {
    *dispatch = nullptr;
    if (ctx.state != ContextState::Compiled) return E_SCRIPT_WRONG_STATE;
    if (!ctx.pScriptDispatch) ctx.pScriptDispatch = std::make_shared<CScriptDispatch>(ctx);
    return ctx.pScriptDispatch->QueryInterface(IID_PPV_ARGS(dispatch));
  });
}

HRESULT WINAPI talClearDispIDCache(TalContext handle) {
  return WithContext(handle, [](Context& ctx) {
    for (int slot = ctx.nFirstUserSlot; slot < ctx.store.Count(); ++slot) {
      ProcedureDesc* procedure = ctx.store[slot].GetProcedure();
      if (procedure && procedure->dispidSource) procedure->dispid = DISPID_UNKNOWN;
    }
    return S_OK;
  });
}

HRESULT WINAPI talShowHTMLDialogW(const wchar_t* path, const wchar_t* options) {
  if (!HostText(path) || FAILED(HostText(options).Optional())) return E_INVALIDARG;
  if (_waccess(path, R_OK) != 0) return HResultFromLastError();
  const HtmlDialog dialog;
  if (!dialog.IsAvailable()) return HRESULT_FROM_WIN32(ERROR_DLL_NOT_FOUND);
  return dialog.Show(path, nullptr, options, nullptr);
}
