// Owners of the descriptions that an ITypeInfo lends out.
#pragma once

#include <oaidl.h>

#include "platform/com_ptr.h"

namespace talmic {

// Holds a description until it goes out of scope. Test Status() before using it.
template <class Description, void (STDMETHODCALLTYPE ITypeInfo::*GiveBack)(Description*)>
class LentDescription {
 public:
  LentDescription(const LentDescription&) = delete;
  ~LentDescription() {
    if (SUCCEEDED(m_hr)) (m_pInfo.Get()->*GiveBack)(m_pDescription);
  }

  HRESULT Status() const { return m_hr; }
  const Description& operator*() const { return *m_pDescription; }
  const Description* operator->() const { return m_pDescription; }

 protected:
  explicit LentDescription(ITypeInfo* info) : m_pInfo(info) {}

  CComPtr2<ITypeInfo> m_pInfo;
  Description* m_pDescription = nullptr;
  HRESULT m_hr = E_FAIL;
};

// The attributes of a type.
struct TypeAttr : LentDescription<TYPEATTR, &ITypeInfo::ReleaseTypeAttr> {
  explicit TypeAttr(ITypeInfo* info) : LentDescription(info) {
    m_hr = info->GetTypeAttr(&m_pDescription);
  }
};

// One function of a type.
struct FuncDesc : LentDescription<FUNCDESC, &ITypeInfo::ReleaseFuncDesc> {
  FuncDesc(ITypeInfo* info, UINT index) : LentDescription(info) {
    m_hr = info->GetFuncDesc(index, &m_pDescription);
  }
};

// One field or constant of a type.
struct VarDesc : LentDescription<VARDESC, &ITypeInfo::ReleaseVarDesc> {
  VarDesc(ITypeInfo* info, UINT index) : LentDescription(info) {
    m_hr = info->GetVarDesc(index, &m_pDescription);
  }
};

// What binds the names of an object's members; null when there is no object or nothing does.
inline CComPtr2<ITypeComp> BinderOf(IDispatch* object) {
  CComPtr2<ITypeInfo> type;
  if (!object || FAILED(object->GetTypeInfo(0, LOCALE_NEUTRAL, type.Put())) || !type) return {};
  // The makeshift type information of CreateDispTypeInfo binds no names, and shows itself here.
  INT flags = 0;
  CComPtr2<ITypeComp> binder;
  if (type->GetImplTypeFlags(0, &flags) != E_NOTIMPL) type->GetTypeComp(binder.Put());
  return binder;
}

}  // namespace talmic
