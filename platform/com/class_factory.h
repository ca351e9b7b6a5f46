// Class objects: how COM clients make the objects of a registered class.
#pragma once

#include "platform/com/object.h"

namespace talmic {

// Makes an object as IClassFactory::CreateInstance does. May throw std::bad_alloc.
using ObjectCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// The ObjectCreator of a ComObject class: plain, or as a part of `outer`.
template <class Object>
HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  CComPtr2<Object> object = MakeComObject<Object>();
  ComRoot& root = *object;
  if (const HRESULT hr = root.FinalConstruct(); FAILED(hr)) return hr;
  if (!outer) return object->QueryInterface(iid, out);
  *out = Aggregate(root, outer).Detach();
  object.Detach();
  return S_OK;
}

// Hands out a class object that makes its objects with `create`. May throw std::bad_alloc.
HRESULT GetClassFactory(ObjectCreator create, REFIID iid, void** out);

}  // namespace talmic
