// The names that the editor application's host has added to the language.
#pragma once

#include <oaidl.h>

namespace talmic {

// Those of its type library and of its default object, or null. Each holds a reference from when
// the editor opens until it opens with another; talGetAttributes consults them in this order.
inline ITypeComp* g_pEditorLibraryComp = nullptr;
inline ITypeComp* g_pEditorDispatchComp = nullptr;

}  // namespace talmic
