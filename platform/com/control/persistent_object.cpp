// The stream format of a control's properties.
#include "platform/com/control/persistent_object.h"

#include <algorithm>

#include "platform/guard.h"

namespace talmic {
namespace {

constexpr DWORD kFormatVersion = 0x0300;
constexpr wchar_t kStreamName[] = L"Contents";

// A text grows by this many characters at a time, so a damaged size asks for little memory.
constexpr size_t kReadStep = 0x10000;

}  // namespace

HRESULT ReadBytes(IStream& stream, void* bytes, ULONG size) {
  ULONG read = 0;
  if (const HRESULT hr = stream.Read(bytes, size, &read); FAILED(hr)) return hr;
  return read == size ? S_OK : STG_E_READFAULT;
}

HRESULT ReadTextProperty(IStream& stream, std::wstring& text) {
  VARTYPE type = VT_EMPTY;
  ULONG size = 0;
  if (const HRESULT hr = ReadProperty(stream, type); FAILED(hr)) return hr;
  if (type != VT_BSTR) return DISP_E_TYPEMISMATCH;
  if (const HRESULT hr = ReadProperty(stream, size); FAILED(hr)) return hr;

  const size_t length = size / sizeof(wchar_t);
  text.clear();
  while (text.size() < length) {
    const size_t start = text.size();
    const size_t step = std::min(length - start, kReadStep);
    text.resize(start + step);
    const HRESULT hr = ReadBytes(stream, &text[start], step * sizeof(wchar_t));
    if (FAILED(hr)) return hr;
  }
  if (!text.empty()) text.pop_back();
  return S_OK;
}

void AppendTextProperty(std::string& bytes, std::wstring_view text) {
  AppendProperty<VARTYPE>(bytes, VT_BSTR);
  AppendProperty<ULONG>(bytes, (text.size() + 1) * sizeof(wchar_t));
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  AppendProperty(bytes, L'\0');
}

std::string PersistentObject::Serialize() {
  std::string bytes;
  AppendProperty(bytes, kFormatVersion);
  SaveProperties(bytes);
  return bytes;
}

STDMETHODIMP PersistentObject::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  DWORD version = 0;
  if (const HRESULT hr = ReadProperty(*stream, version); FAILED(hr)) return hr;
  if (version > kFormatVersion) return E_FAIL;
  const HRESULT hr = Guarded([&] { return LoadProperties(*stream); });
  if (SUCCEEDED(hr)) m_bRequiresSave = false;
  return hr;
}

STDMETHODIMP PersistentObject::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  const HRESULT hr = Guarded([&] {
    const std::string bytes = Serialize();
    return stream->Write(bytes.data(), bytes.size(), nullptr);
  });
  if (SUCCEEDED(hr) && clearDirty) m_bRequiresSave = false;
  return hr;
}

STDMETHODIMP PersistentObject::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  return Guarded([&] {
    size->QuadPart = Serialize().size();
    return S_OK;
  });
}

STDMETHODIMP PersistentObject::Load(IStorage* storage) {
  if (!storage) return E_POINTER;
  CComPtr2<IStream> stream;
  const HRESULT hr =
      storage->OpenStream(kStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
  return FAILED(hr) ? hr : Load(stream.Get());
}

STDMETHODIMP PersistentObject::Save(IStorage* storage, BOOL sameAsLoad) {
  if (!storage) return E_POINTER;
  CComPtr2<IStream> stream;
  const HRESULT hr = storage->CreateStream(
      kStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put());
  return FAILED(hr) ? hr : Save(stream.Get(), sameAsLoad);
}

}  // namespace talmic
