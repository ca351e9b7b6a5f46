// The base of every COM object: reference counting and the interface map.
//
//   class CToken : public ComObject<IToken, IDebugCodeContext> { ... };
//   CComPtr2<CToken> token = MakeComObject<CToken>(line, column);
#pragma once

#include <unknwn.h>

#include <atomic>
#include <concepts>
#include <utility>

#include "platform/com_ptr.h"

namespace talmic {

// What all interfaces of one object share. An object is born with one reference, its maker's.
class ComRoot {
 public:
  ComRoot(const ComRoot&) = delete;
  ComRoot& operator=(const ComRoot&) = delete;

  // The part of construction that can fail; the class factory calls it.
  virtual HRESULT FinalConstruct() { return S_OK; }

 protected:
  ComRoot() = default;
  virtual ~ComRoot() = default;

  // The interface `iid` of this object, not yet counted, or null. Override it to answer an
  // identifier that is known only at run time.
  virtual IUnknown* FindInterface(REFIID iid) = 0;

  HRESULT RootQueryInterface(REFIID iid, void** out);
  ULONG RootAddRef();
  ULONG RootRelease();

 private:
  friend class CInnerUnknown;

  ULONG ReleaseOwn();

  std::atomic<ULONG> m_nRefs = 1;
  IUnknown* m_pOuter = nullptr;  // the aggregate that this object is a part of; not counted
};

// An entry of an interface map that answers for an interface and for those it derives from:
// Chain<IViewObjectEx, IViewObject2, IViewObject>.
template <class Interface, class... Ancestors>
struct Chain : Interface {
  static_assert((std::derived_from<Interface, Ancestors> && ...));

  static bool Answers(REFIID iid) {
    return iid == __uuidof(Interface) || ((iid == __uuidof(Ancestors)) || ...);
  }
};

// Derives from each of `Entries` and answers QueryInterface for them. An entry is an interface, a
// Chain, a Dual, or another ComObject class, which is how a class adds interfaces to its base.
// The first entry is the object's identity.
template <class... Entries>
class ComObject : public Entries..., public virtual ComRoot {
 public:
  ComObject() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    return RootQueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return RootAddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return RootRelease(); }

  // The object's identity, not counted.
  IUnknown* GetUnknown() { return ComObject::FindInterface(__uuidof(IUnknown)); }

 protected:
  IUnknown* FindInterface(REFIID iid) override {
    IUnknown* found = nullptr;
    (... || (found = FindInEntry<Entries>(iid)));
    return found;
  }

 private:
  template <class Entry>
  IUnknown* FindInEntry(REFIID iid) {
    if constexpr (std::derived_from<Entry, ComRoot>) {
      return Entry::FindInterface(iid);
    } else {
      return iid == __uuidof(IUnknown) || EntryAnswers<Entry>(iid) ? static_cast<Entry*>(this)
                                                                   : nullptr;
    }
  }

  template <class Entry>
  static bool EntryAnswers(REFIID iid) {
    if constexpr (requires { Entry::Answers(iid); }) {
      return Entry::Answers(iid);
    } else {
      return iid == __uuidof(Entry);
    }
  }
};

// Makes an object and hands over its first reference. Throws std::bad_alloc.
template <class Object, class... Args>
CComPtr2<Object> MakeComObject(Args&&... args) {
  return CComPtr2<Object>::Adopt(new Object(std::forward<Args>(args)...));
}

// Makes a new object a part of `outer` and takes over its only reference, unless it throws. The
// result is the private IUnknown through which `outer` keeps the part and finds its interfaces.
CComPtr2<IUnknown> Aggregate(ComRoot& part, IUnknown* outer);

}  // namespace talmic
