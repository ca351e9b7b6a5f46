// Looking at what a host hands over before anything touches it: texts, buffers, VARIANTs, arrays,
// objects and callbacks, with all that they point to. An access fault cannot be caught, so every
// address is first asked about with VirtualQuery.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <initializer_list>
#include <optional>

namespace talmic {

// The methods of the interfaces that hosts hand over.
inline constexpr size_t kUnknownMethods = 3;
inline constexpr size_t kDispatchMethods = 7;
inline constexpr size_t kTypeLibMethods = 13;

class Probe {
 public:
  bool CanRead(const void* start, size_t size);
  bool CanWrite(const void* start, size_t size);
  bool CanCall(const void* code);

  // How many of the `wanted` bytes from `start` on can be read.
  size_t ReadableBytes(const void* start, size_t wanted);

  // The characters before the terminator; none when the text runs into memory that cannot be read.
  std::optional<size_t> TextLength(const char* text);
  std::optional<size_t> TextLength(const wchar_t* text);

  // Null is none of these, so that each caller says whether it may be left out.
  bool IsBstr(BSTR text);
  bool IsObject(const IUnknown* object, size_t methods);

  // S_OK for a VARIANT that can be read with all it points to, and whose by-reference targets can
  // be written; E_INVALIDARG for memory that cannot; DISP_E_BADVARTYPE for a type that the library
  // does not read, or whose pointer it cannot follow. Of a record, by its address in `byref`, only
  // the first byte is looked at: what takes it knows its size, and probes the rest.
  HRESULT Variant(const VARIANT& value);

  // The same for an array of `element` type, or of the type its features tell when that is
  // VT_EMPTY. A null array is sound.
  HRESULT Array(const SAFEARRAY* array, VARTYPE element = VT_EMPTY);

  // The same for a value given to SafeArrayPutElement of `array`, which is sound itself.
  HRESULT Element(const SAFEARRAY& array, const void* value);

  // The same for every argument; null is sound.
  HRESULT Arguments(const DISPPARAMS* arguments);

 private:
  size_t Reach(const void* start, size_t wanted, DWORD access);
  bool Covers(const void* start, size_t size, DWORD access);
  template <typename Char>
  std::optional<size_t> LengthOf(const Char* text);
  HRESULT Value(VARTYPE type, const void* address, int depth);
  HRESULT Elements(const SAFEARRAY& array, VARTYPE element, int depth);
  HRESULT Nested(const VARIANT& value, int depth);
  HRESULT ArrayAt(const SAFEARRAY* array, VARTYPE element, int depth);
  bool HasPrefix(const SAFEARRAY& array);

  // The last region asked about: the elements of one array cost one question.
  const char* m_regionStart = nullptr;
  const char* m_regionEnd = nullptr;
  DWORD m_protection = 0;
};

// ---- The arguments of exports
//
// Each answers S_OK for an argument that the export may use, and E_INVALIDARG for one that is
// missing where it is needed or that leads where nothing can be read or written.

template <typename T>
HRESULT Out(T* place) {
  return Probe().CanWrite(place, sizeof *place) ? S_OK : E_INVALIDARG;
}

template <typename T>
HRESULT OptionalOut(T* place) {
  return place ? Out(place) : S_OK;
}

// Room for `count` characters or bytes; at least one.
template <typename T>
HRESULT Buffer(T* buffer, int count) {
  const bool fits = count > 0 && Probe().CanWrite(buffer, sizeof(T) * count);
  return fits ? S_OK : E_INVALIDARG;
}

// A function of the host's that is called later; null removes one.
template <typename Function>
HRESULT Callback(Function function) {
  return !function || Probe().CanCall(reinterpret_cast<const void*>(function)) ? S_OK
                                                                               : E_INVALIDARG;
}

// An object of `methods` methods; null where that means none.
HRESULT OptionalObject(const IUnknown* object, size_t methods);

// An in-out VARIANT, which is cleared before it is written.
HRESULT InOutVariant(VARIANT* value);

// The probes of one export's pointers, in the order of its arguments.
using Probes = std::initializer_list<HRESULT>;

inline HRESULT FirstFailure(Probes probes) {
  for (const HRESULT hr : probes) {
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace talmic
