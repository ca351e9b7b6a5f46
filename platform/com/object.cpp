// Reference counting and aggregation.

#include "platform/com/object.h"

namespace talmic {

HRESULT ComRoot::RootQueryInterface(REFIID iid, void** out) {
  if (m_pOuter) return m_pOuter->QueryInterface(iid, out);
  if (!out) return E_POINTER;
  IUnknown* found = FindInterface(iid);
  *out = found;
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  return S_OK;
}

ULONG ComRoot::RootAddRef() { return m_pOuter ? m_pOuter->AddRef() : ++m_nRefs; }

ULONG ComRoot::RootRelease() { return m_pOuter ? m_pOuter->Release() : ReleaseOwn(); }

ULONG ComRoot::ReleaseOwn() {
  const ULONG left = --m_nRefs;
  if (left != 0) return left;
  m_nRefs = 1;  // a destructor that lends the object out must not start a second destruction
  delete this;
  return 0;
}

// The one interface of an aggregated object that does not defer to the aggregate.
class CInnerUnknown : public ComObject<IUnknown> {
 public:
  CInnerUnknown(ComRoot& part, IUnknown* outer) : m_part(part) { part.m_pOuter = outer; }
  ~CInnerUnknown() override {
    m_part.m_pOuter = nullptr;  // the aggregate is being destroyed
    m_part.ReleaseOwn();
  }

 private:
  IUnknown* FindInterface(REFIID iid) override {
    return iid == IID_IUnknown ? this : m_part.FindInterface(iid);
  }

  ComRoot& m_part;
};

CComPtr2<IUnknown> Aggregate(ComRoot& part, IUnknown* outer) {
  return CComPtr2<IUnknown>::Adopt(new CInnerUnknown(part, outer));
}

}  // namespace talmic
