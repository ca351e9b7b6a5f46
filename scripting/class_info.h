// What an object's type information says about its events and its sub-objects.
#pragma once

#include <ocidl.h>

#include <string>
#include <vector>

#include "platform/com_ptr.h"

namespace talmic {

using ClassList = std::vector<CComPtr2<ITypeInfo>>;

// The classes of an object that says it has several; none for any other object.
ClassList GetMultipleClasses(IUnknown* object);

// The classes that an object describes itself with: its several, or else its one.
ClassList GetProvidedClasses(IUnknown* object);

// The default outgoing interface of a class; E_FAIL when it has none.
HRESULT FindDefaultSourceInterface(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found);

// The default incoming interface of a class, of a dual one the dispatch side; E_FAIL when it has
// none.
HRESULT GetDefaultInterfaceTypeInfo(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found);

HRESULT GetMemberName(ITypeInfo& type, MEMBERID member, std::wstring& name);

}  // namespace talmic
