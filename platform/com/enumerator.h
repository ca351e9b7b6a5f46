// Any IEnumXxx interface, over a snapshot of its items.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/guard.h"

namespace talmic {

// Turns an item as an enumerator holds it into what its caller receives and owns. Overload it,
// beside the held type, for items that are not plain interface pointers.
template <class Interface>
Interface* HandOut(const CComPtr2<Interface>& held) {
  return CComPtr2<Interface>(held).Detach();
}

template <class Interface, class Held>
class CEnumerator : public ComObject<Interface> {
 public:
  using Item = decltype(HandOut(std::declval<const Held&>()));
  using Snapshot = std::shared_ptr<const std::vector<Held>>;

  CEnumerator(Snapshot items, size_t next) : m_pItems(std::move(items)), m_nNext(next) {}

  STDMETHODIMP Next(ULONG wanted, Item* items, ULONG* fetched) override {
    if (!items || (!fetched && wanted != 1)) return E_POINTER;
    ULONG count = 0;
    while (count < wanted && Left() > 0) items[count++] = HandOut((*m_pItems)[m_nNext++]);
    if (fetched) *fetched = count;
    return count == wanted ? S_OK : S_FALSE;
  }

  STDMETHODIMP Skip(ULONG count) override {
    const bool enough = count <= Left();
    m_nNext += enough ? count : Left();
    return enough ? S_OK : S_FALSE;
  }

  STDMETHODIMP Reset() override {
    m_nNext = 0;
    return S_OK;
  }

  STDMETHODIMP Clone(Interface** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      *out = MakeComObject<CEnumerator>(m_pItems, m_nNext).Detach();
      return S_OK;
    });
  }

 private:
  size_t Left() const { return m_pItems->size() - m_nNext; }

  Snapshot m_pItems;
  size_t m_nNext;
};

// Hands out an enumerator over `items`. May throw std::bad_alloc.
template <class Interface, class Held>
HRESULT MakeEnumerator(std::vector<Held> items, Interface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto snapshot = std::make_shared<const std::vector<Held>>(std::move(items));
  *out = MakeComObject<CEnumerator<Interface, Held>>(std::move(snapshot), 0).Detach();
  return S_OK;
}

}  // namespace talmic
