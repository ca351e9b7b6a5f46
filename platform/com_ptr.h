// The owner of one reference to a COM interface or object.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <cassert>
#include <utility>

namespace talmic {

template <typename T>
class CComPtr2 {
 public:
  CComPtr2() = default;
  CComPtr2(T* object) : p(object) {
    if (p) p->AddRef();
  }
  CComPtr2(const CComPtr2& other) : CComPtr2(other.p) {}
  CComPtr2(CComPtr2&& other) noexcept : p(other.Detach()) {}
  CComPtr2& operator=(CComPtr2 other) noexcept {
    std::swap(p, other.p);
    return *this;
  }
  ~CComPtr2() { Reset(); }

  // Takes over a reference that the caller owned.
  static CComPtr2 Adopt(T* object) {
    CComPtr2 owner;
    owner.p = object;
    return owner;
  }

  T* Get() const { return p; }
  T* operator->() const {
    assert(p != NULL);
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return p != nullptr; }
  bool operator==(const CComPtr2&) const = default;

  T* Detach() { return std::exchange(p, nullptr); }
  void Reset() {
    if (T* object = Detach()) object->Release();
  }

  // Empty the owner for a call that hands out a reference.
  T** Put() {
    Reset();
    return &p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // Hands a caller a reference of its own, or null.
  template <typename Interface>
  HRESULT CopyTo(Interface** out) const {
    if (!out) return E_POINTER;
    *out = CComPtr2(*this).Detach();
    return S_OK;
  }

 private:
  T* p = nullptr;
};

// The object's `Interface`; null when there is no object or it has no such interface.
template <typename Interface>
CComPtr2<Interface> QueryAs(IUnknown* object, REFIID iid = __uuidof(Interface)) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &found))) return {};
  return CComPtr2<Interface>::Adopt(static_cast<Interface*>(found));
}

}  // namespace talmic
