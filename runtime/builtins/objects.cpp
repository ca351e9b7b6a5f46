/*
 * Gets Automation objects from a ProgID, a display name, a file or the host's type library. The
 * helpers pass each failure to the context and hand back null, which the next helper lets through
 * without a further call. Objects made from a ProgID travel as IUnknown, so that a file can be
 * loaded into them before DispatchOf asks for IDispatch.
 */
#include "runtime/builtins/objects.h"

#include <objbase.h>

namespace talmic::builtins {
namespace {

// Like the two below, it gives null after raising an error.
CComPtr2<IUnknown> Instantiate(Context& ctx, const std::wstring& progId) {
  // Windows would find the class by the part before a NUL.
  if (!IsWholeName(progId)) {
    ctx.RaiseRuntimeError(RuntimeError::CannotCreateObject);
    return {};
  }
  CLSID clsid;
  const HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
  if (hr == CO_E_CLASSSTRING) ctx.RaiseRuntimeError(RuntimeError::CannotCreateObject);
  if (!ctx.Check(hr)) return {};

  CComPtr2<IUnknown> object;
  ctx.Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                             IID_IUnknown, object.PutVoid()));
  return object;
}

// The object is created before the file is touched, and a failed load releases it again. A class
// without IPersistFile cannot load files, which scripts see as FileOrClassNotFound.
CComPtr2<IUnknown> LoadFromFile(Context& ctx, const std::wstring& path,
                                const std::wstring& progId) {
  CComPtr2<IUnknown> object = Instantiate(ctx, progId);
  if (!object) return {};

  CComPtr2<IPersistFile> file;
  const HRESULT hr = object->QueryInterface(IID_IPersistFile, file.PutVoid());
  if (hr == E_NOINTERFACE) ctx.RaiseRuntimeError(RuntimeError::FileOrClassNotFound);
  if (!ctx.Check(hr) || !ctx.Check(file->Load(path.c_str(), STGM_READ))) return {};
  return object;
}

CComPtr2<IDispatch> BindDisplayName(Context& ctx, const std::wstring& name) {
  CComPtr2<IBindCtx> binding;
  CComPtr2<IMoniker> moniker;
  CComPtr2<IDispatch> object;
  ULONG parsed;
  if (ctx.Check(CreateBindCtx(0, binding.Put())) &&
      ctx.Check(MkParseDisplayName(binding.Get(), name.c_str(), &parsed, moniker.Put()))) {
    ctx.Check(BindMoniker(moniker.Get(), 0, IID_IDispatch, object.PutVoid()));
  }
  return object;
}

CComPtr2<IDispatch> DispatchOf(Context& ctx, const CComPtr2<IUnknown>& object) {
  CComPtr2<IDispatch> dispatch;
  // Null means that an error has been raised already, so nothing is added to it.
  if (object) ctx.Check(object->QueryInterface(IID_IDispatch, dispatch.PutVoid()));
  return dispatch;
}

}  // namespace

CComPtr2<IDispatch> CreateObject(Context& ctx, const std::wstring& progId) {
  return DispatchOf(ctx, Instantiate(ctx, progId));
}

CComPtr2<IDispatch> OpenObject(Context& ctx, const SystemName& path, const std::wstring& progId) {
  // The order decides: without a path the class alone counts, and a path without a class is taken
  // as a display name.
  if (path.text.empty()) return CreateObject(ctx, progId);
  if (progId.empty()) return BindDisplayName(ctx, path.text);
  return DispatchOf(ctx, LoadFromFile(ctx, path.text, progId));
}

CComPtr2<IDispatch> NewObject(Context& ctx, std::wstring_view, std::wstring className) {
  CComPtr2<ITypeInfo> type;
  if (ctx.pTypeLib) {
    MEMBERID member;
    USHORT matches = 1;
    // FindName may write the library's own spelling into the name, hence the copy taken by value.
    // A name it doesn't find is no failure but leaves `type` null, which then ends as
    // REGDB_E_CLASSNOTREG, as a missing library does.
    ctx.Check(ctx.pTypeLib->FindName(className.data(), 0, type.Put(), &member, &matches));
  }
  CComPtr2<IDispatch> object;
  ctx.Check(type ? type->CreateInstance(nullptr, IID_IDispatch, object.PutVoid())
                 : REGDB_E_CLASSNOTREG);
  return object;
}

}  // namespace talmic::builtins
