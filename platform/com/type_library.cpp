// Loading and registering the library's own type library.

#include "platform/com/type_library.h"

#include <string>

#include "platform/module.h"
#include "resources/talmic_idl.h"

namespace talmic {
namespace {

ITypeLib* g_pTypeLib = nullptr;

template <class Interface>
void ReleaseAndForget(Interface*& pointer) {
  if (pointer) pointer->Release();
  pointer = nullptr;
}

}  // namespace

ITypeInfo* g_pGlobalObjTypeInfo = nullptr;
ITypeComp* g_pGlobalObjTypeComp = nullptr;

void LoadGlobalObjTypeInfo() {
  if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &g_pTypeLib))) return;
  if (FAILED(GetOwnTypeInfo(DIID_GlobalObj, &g_pGlobalObjTypeInfo))) return;
  g_pGlobalObjTypeInfo->GetTypeComp(&g_pGlobalObjTypeComp);
}

void ReleaseGlobalObjTypeInfo() {
  ReleaseAndForget(g_pGlobalObjTypeComp);
  ReleaseAndForget(g_pGlobalObjTypeInfo);
  ReleaseAndForget(g_pTypeLib);
}

HRESULT GetOwnTypeInfo(REFGUID guid, ITypeInfo** out) {
  *out = nullptr;
  return g_pTypeLib ? g_pTypeLib->GetTypeInfoOfGuid(guid, out) : TYPE_E_CANTLOADLIBRARY;
}

HRESULT RegisterOwnTypeLibrary() {
  if (!g_pTypeLib) return TYPE_E_CANTLOADLIBRARY;
  return RegisterTypeLib(g_pTypeLib, ModulePath().data(), nullptr);
}

HRESULT UnregisterOwnTypeLibrary() {
  if (!g_pTypeLib) return TYPE_E_CANTLOADLIBRARY;
  TLIBATTR* attributes = nullptr;
  HRESULT hr = g_pTypeLib->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                         attributes->lcid, attributes->syskind);
  g_pTypeLib->ReleaseTLibAttr(attributes);
  return hr;
}

}  // namespace talmic
