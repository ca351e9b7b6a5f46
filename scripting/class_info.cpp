// Reading classes and their default interfaces.

#include "scripting/class_info.h"

#include "platform/bstr.h"
#include "platform/com/type_info.h"

namespace talmic {
namespace {

// Asks a dual interface for its other side.
constexpr UINT kOtherSide = -1;

HRESULT GetImplementedType(ITypeInfo& type, UINT index, CComPtr2<ITypeInfo>& found) {
  HREFTYPE reference;
  if (const HRESULT hr = type.GetRefTypeOfImplType(index, &reference); FAILED(hr)) return hr;
  return type.GetRefTypeInfo(reference, found.Put());
}

// The first interface of a class that is not restricted and plays exactly this role.
HRESULT FindInterfaceInRole(ITypeInfo& coclass, INT role, CComPtr2<ITypeInfo>& found) {
  constexpr INT kRoleFlags =
      IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED;
  const TypeAttr attributes(&coclass);
  if (FAILED(attributes.Status())) return attributes.Status();
  for (UINT index = 0; index < attributes->cImplTypes; ++index) {
    INT flags;
    if (const HRESULT hr = coclass.GetImplTypeFlags(index, &flags); FAILED(hr)) return hr;
    if ((flags & kRoleFlags) == role) return GetImplementedType(coclass, index, found);
  }
  return E_FAIL;
}

}  // namespace

std::optional<ClassList> GetMultipleClasses(IUnknown* object) {
  const auto provider = QueryAs<IProvideMultipleClassInfo>(object);
  if (!provider) return std::nullopt;
  ULONG count;
  if (FAILED(provider->GetMultiTypeInfoCount(&count))) count = 0;

  ClassList classes(count);
  for (ULONG index = 0; index < count; ++index) {
    DWORD typeFlags;
    provider->GetInfoOfIndex(index, MULTICLASSINFO_GETTYPEINFO, classes[index].Put(), &typeFlags,
                             nullptr, nullptr, nullptr);
  }
  return classes;
}

CComPtr2<ITypeInfo> GetProvidedClass(IUnknown* object) {
  CComPtr2<ITypeInfo> coclass;
  if (const auto provider = QueryAs<IProvideClassInfo>(object)) {
    provider->GetClassInfo(coclass.Put());
  }
  return coclass;
}

HRESULT FindDefaultSourceInterface(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found) {
  return FindInterfaceInRole(coclass, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, found);
}

HRESULT GetDefaultInterfaceTypeInfo(ITypeInfo& coclass, CComPtr2<ITypeInfo>& found) {
  if (const HRESULT hr = FindInterfaceInRole(coclass, IMPLTYPEFLAG_FDEFAULT, found); FAILED(hr)) {
    return hr;
  }
  const auto declared = found;
  const TypeAttr attributes(declared.Get());
  if (FAILED(attributes.Status())) return attributes.Status();
  const bool isVtableSide =
      attributes->typekind == TKIND_INTERFACE && (attributes->wTypeFlags & TYPEFLAG_FDUAL);
  return isVtableSide ? GetImplementedType(*declared, kOtherSide, found) : S_OK;
}

HRESULT GetMemberName(ITypeInfo& type, MEMBERID member, std::wstring& name) {
  Bstr first;
  UINT count;
  if (const HRESULT hr = type.GetNames(member, first.Put(), 1, &count); FAILED(hr)) return hr;
  name = first.View();
  return S_OK;
}

}  // namespace talmic
