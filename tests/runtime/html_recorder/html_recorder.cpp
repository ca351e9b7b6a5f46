// An HTML dialog that shows nothing and records how it was called.

#include <windows.h>

#include <oleauto.h>

#include <string>

#include "platform/com_ptr.h"

namespace {

std::wstring g_lastCall;

std::wstring DisplayName(IMoniker* moniker) {
  talmic::CComPtr2<IBindCtx> context;
  CreateBindCtx(0, context.Put());
  wchar_t* name = nullptr;
  moniker->GetDisplayName(context.Get(), nullptr, &name);
  const std::wstring copy = name;
  CoTaskMemFree(name);
  return copy;
}

}  // namespace

extern "C" __declspec(dllexport) const wchar_t* LastCall() { return g_lastCall.c_str(); }

extern "C" __declspec(dllexport) HRESULT WINAPI
    ShowHTMLDialog(HWND parent, IMoniker* moniker, VARIANT* argument, const wchar_t* options,
                   VARIANT* result) {
  g_lastCall = DisplayName(moniker);
  if (g_lastCall.ends_with(L"broken")) return E_OUTOFMEMORY;

  if (parent) g_lastCall += L" parent";
  if (argument) g_lastCall += L" argument=" + std::to_wstring(argument->vt);
  if (options) g_lastCall += std::wstring(L" options=") + options;
  if (result) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(L"the page's answer");
  }
  return S_OK;
}
