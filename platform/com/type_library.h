// The library's own type library, built from resources/talmic.idl. DllMain loads and releases it;
// in between, any thread may read it.
#pragma once

#include <oaidl.h>

namespace talmic {

// The built-ins' names and parameters, for the editor's colouring and call tips. Null when the
// type library could not be loaded.
extern ITypeInfo* g_pGlobalObjTypeInfo;
extern ITypeComp* g_pGlobalObjTypeComp;

// These also load and release the library itself, which the functions below need.
void LoadGlobalObjTypeInfo();
void ReleaseGlobalObjTypeInfo();

// Hands out the description of the interface or class `guid`.
HRESULT GetOwnTypeInfo(REFGUID guid, ITypeInfo** out);

HRESULT RegisterOwnTypeLibrary();
HRESULT UnregisterOwnTypeLibrary();

}  // namespace talmic
