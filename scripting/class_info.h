// What an object's type information says about its events and its sub-objects.
#pragma once

#include <ocidl.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com_ptr.h"

namespace talmic {

// Holds null in the place of a class that could not be read.
using ClassList = std::vector<CComPtr2<ITypeInfo>>;

// The classes of an object that says it has several, though they may be none; nothing for any
// other object.
std::optional<ClassList> GetMultipleClasses(IUnknown* object);

// The class that an object gives as its only one, or null.
CComPtr2<ITypeInfo> GetProvidedClass(IUnknown* object);

// The default outgoing interface of a class; E_FAIL when it has none.
HRESULT FindDefaultSourceInterface(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found);

// The default incoming interface of a class, of a dual one the dispatch side; E_FAIL when it has
// none.
HRESULT GetDefaultInterfaceTypeInfo(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found);

HRESULT GetMemberName(ITypeInfo& type, MEMBERID member, std::wstring& name);

}  // namespace talmic
