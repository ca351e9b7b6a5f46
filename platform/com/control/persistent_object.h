// Keeping a control's properties in its container's stream or storage.
#pragma once

#include <ocidl.h>

#include <string>
#include <string_view>

#include "platform/com/object.h"

namespace talmic {

// What is written is a version word and then the properties, in an order that is the control's.
class PersistentObject : public ComObject<Chain<IPersistStreamInit, IPersist>, IPersistStorage> {
 public:
  STDMETHODIMP IsDirty() override { return m_bRequiresSave ? S_OK : S_FALSE; }

  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override { return S_OK; }

  STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
  STDMETHODIMP Load(IStorage* storage) override;
  STDMETHODIMP Save(IStorage* storage, BOOL sameAsLoad) override;
  STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

 protected:
  // Both may throw std::bad_alloc. A load that fails changes nothing.
  virtual HRESULT LoadProperties(IStream& stream) = 0;
  virtual void SaveProperties(std::string& bytes) = 0;

  bool m_bRequiresSave = false;

 private:
  std::string Serialize();
};

// A stream that ends too early gives STG_E_READFAULT.
HRESULT ReadBytes(IStream& stream, void* bytes, ULONG size);

template <typename Plain>
HRESULT ReadProperty(IStream& stream, Plain& value) {
  return ReadBytes(stream, &value, sizeof value);
}

template <typename Plain>
void AppendProperty(std::string& bytes, const Plain& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A text is VT_BSTR, its size in bytes, and its characters with a terminator that the size counts.
HRESULT ReadTextProperty(IStream& stream, std::wstring& text);
void AppendTextProperty(std::string& bytes, std::wstring_view text);

}  // namespace talmic
