// The class object of every registered class.

#include "platform/com/class_factory.h"

#include "platform/guard.h"

namespace talmic {
namespace {

class CClassFactory : public ComObject<IClassFactory> {
 public:
  explicit CClassFactory(ObjectCreator create) : m_pfnCreate(create) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return Guarded([&] { return m_pfnCreate(outer, iid, out); });
  }

  // The library never offers to be unloaded, so there is nothing to lock.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  ObjectCreator m_pfnCreate;
};

}  // namespace

HRESULT GetClassFactory(ObjectCreator create, REFIID iid, void** out) {
  return MakeComObject<CClassFactory>(create)->QueryInterface(iid, out);
}

}  // namespace talmic
