/*
 * Follows pointers from a host only after VirtualQuery has vouched for the memory behind them.
 * Questions about an address end in Reach, which walks the memory regions and remembers the last
 * one. On top of it, Nested, ArrayAt, Elements and Value call one another to trace VARIANTs and
 * arrays, handing on a depth that ends cycles. Order matters throughout: a descriptor, prefix or
 * method table is probed before its fields are read. A remembered region is not asked about again,
 * so a Probe must not be kept while memory is freed or its protection changes.
 */
#include "platform/probe.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace talmic {
namespace {

constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// Includes all of kWritable, so code that has passed CanWrite may also read. PAGE_EXECUTE alone
// does not count as readable.
constexpr DWORD kReadable = kWritable | PAGE_READONLY | PAGE_EXECUTE_READ;
constexpr DWORD kExecutable =
    PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// VARIANTs in arrays of VARIANTs that refer to VARIANTs: deeper than this no host goes.
constexpr int kMaxDepth = 8;

// IRecordInfo has the three methods of IUnknown and sixteen of its own.
constexpr size_t kRecordInfoMethods = 19;

// The bytes of one value of `type`; 0 for a type that no pointer can be followed to.
size_t SizeOf(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    // This is the size of the pointer only; Value looks at what it points to.
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_VARIANT:
    case VT_DECIMAL:
      return sizeof(VARIANT);
  }
  return 0;
}

// The type of the elements that an array's features name; VT_EMPTY for plain bytes.
VARTYPE FeaturedType(const SAFEARRAY& array) {
  // An array marked with FADF_HAVEVARTYPE alone, say of VT_I4, also ends as VT_EMPTY, so its data
  // is checked as memory and not by type.
  if (array.fFeatures & FADF_BSTR) return VT_BSTR;
  if (array.fFeatures & FADF_VARIANT) return VT_VARIANT;
  if (array.fFeatures & FADF_DISPATCH) return VT_DISPATCH;
  if (array.fFeatures & FADF_UNKNOWN) return VT_UNKNOWN;
  return VT_EMPTY;
}

// Divides first, since an overflowed product would look small and pass a later probe. With a
// 32-bit size_t, 268435456 times 16 is refused; `total` then keeps its old value.
bool Multiply(size_t& total, size_t factor) {
  if (factor != 0 && total > std::numeric_limits<size_t>::max() / factor) return false;
  total *= factor;
  return true;
}

// Records have a size that only their own code knows.
bool IsElementType(VARTYPE type) {
  return SizeOf(type) != 0 || type == VT_RECORD || type == VT_USERDEFINED;
}

HRESULT Sound(bool sound) { return sound ? S_OK : E_INVALIDARG; }

}  // namespace

// Returns how many bytes from `start` on allow one of the protections in `access`, stopping at the
// first region that does not. With 100 wanted, 60 left in a good region and the next one
// uncommitted, the answer is 60.
size_t Probe::Reach(const void* start, size_t wanted, DWORD access) {
  const char* const first = static_cast<const char*>(start);
  if (!first || wanted == 0) return 0;
  // Keeps `end` from wrapping past the top of the address space; a block that would wrap comes out
  // shorter than wanted, so Covers refuses it.
  const size_t room = std::numeric_limits<uintptr_t>::max() - reinterpret_cast<uintptr_t>(first);
  const char* const end = first + std::min(wanted, room);
  for (const char* next = first; next < end; next = m_regionEnd) {
    if (next < m_regionStart || next >= m_regionEnd) {
      MEMORY_BASIC_INFORMATION region;
      if (!VirtualQuery(next, &region, sizeof region)) return next - first;
      m_regionStart = static_cast<const char*>(region.BaseAddress);
      m_regionEnd = m_regionStart + region.RegionSize;
      // Touching a guard page raises an exception even though its protection bits look usable. A
      // protection of 0 matches no access mask, so such a region fails every test.
      const bool usable = region.State == MEM_COMMIT && !(region.Protect & PAGE_GUARD);
      m_protection = usable ? region.Protect : 0;
    }
    if (!(m_protection & access)) return next - first;
    if (end <= m_regionEnd) return end - first;
  }
  return end - first;
}

bool Probe::Covers(const void* start, size_t size, DWORD access) {
  if (!start) return false;
  // Reach gives 0 for an empty block, so that case is answered here: any address but null will do.
  return size == 0 || Reach(start, size, access) == size;
}

size_t Probe::ReadableBytes(const void* start, size_t wanted) {
  return Reach(start, wanted, kReadable);
}

bool Probe::CanRead(const void* start, size_t size) { return Covers(start, size, kReadable); }

bool Probe::CanWrite(const void* start, size_t size) { return Covers(start, size, kWritable); }

// One byte is enough to ask about, as the length of the code is unknown.
bool Probe::CanCall(const void* code) { return Covers(code, 1, kExecutable); }

template <typename Char>
std::optional<size_t> Probe::LengthOf(const Char* text) {
  // CanRead leaves the region of this character in m_regionEnd, which the lines below rely on.
  // With 10 bytes left, five wchar_t are compared before the next question. Null fails at once.
  for (const Char* next = text; CanRead(next, sizeof(Char));) {
    // Every character up to the end of the region that holds the first can be read.
    const size_t room = static_cast<size_t>(m_regionEnd - reinterpret_cast<const char*>(next));
    const Char* const end = next + std::max<size_t>(room / sizeof(Char), 1);
    for (; next < end; ++next) {
      if (*next == Char()) return static_cast<size_t>(next - text);
    }
  }
  return std::nullopt;
}

std::optional<size_t> Probe::TextLength(const char* text) { return LengthOf(text); }

std::optional<size_t> Probe::TextLength(const wchar_t* text) { return LengthOf(text); }

bool Probe::IsBstr(BSTR text) {
  const auto* prefix = reinterpret_cast<const char*>(text) - sizeof(UINT);
  if (!text || !CanRead(prefix, sizeof(UINT))) return false;
  const size_t bytes = *reinterpret_cast<const UINT*>(prefix);
  // A BSTR has its byte count in front and a terminator behind that the count leaves out. For
  // three characters the count is 6, so 4 + 2 + 6 = 12 bytes are probed from the prefix on.
  const size_t whole = sizeof(UINT) + sizeof(OLECHAR);
  return bytes <= std::numeric_limits<size_t>::max() - whole && CanRead(prefix, whole + bytes);
}

bool Probe::IsObject(const IUnknown* object, size_t methods) {
  if (!object || !CanRead(object, sizeof(void*))) return false;
  // The first word of a COM object points to its method table, so the object, the table and each
  // entry are probed in turn.
  void* const* table = *reinterpret_cast<void* const* const*>(object);
  if (!CanRead(table, methods * sizeof(void*))) return false;
  for (size_t method = 0; method < methods; ++method) {
    if (!CanCall(table[method])) return false;
  }
  return true;
}

// A value of `type` at an address that can be read.
HRESULT Probe::Value(VARTYPE type, const void* address, int depth) {
  switch (type) {
    case VT_BSTR: {
      const BSTR text = *static_cast<const BSTR*>(address);
      return Sound(!text || IsBstr(text));
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      const auto* object = *static_cast<IUnknown* const*>(address);
      return Sound(!object ||
                   IsObject(object, type == VT_DISPATCH ? kDispatchMethods : kUnknownMethods));
    }
    case VT_VARIANT:
      return Nested(*static_cast<const VARIANT*>(address), depth + 1);
  }
  return S_OK;
}

HRESULT Probe::Nested(const VARIANT& value, int depth) {
  // A VARIANT that refers to itself ends here. A reference to a VARIANT adds one to the depth,
  // while an array of VARIANTs adds two, one for the array and one for its element.
  if (depth > kMaxDepth || !CanRead(&value, sizeof value)) return E_INVALIDARG;
  const VARTYPE type = value.vt & VT_TYPEMASK;
  const bool byReference = value.vt & VT_BYREF;

  // A null reference is read as nothing.
  if (value.vt & VT_ARRAY) {
    if (!IsElementType(type)) return DISP_E_BADVARTYPE;
    if (!byReference) return ArrayAt(value.parray, type, depth + 1);
    if (!value.pparray) return S_OK;
    // The place holding the array pointer must be writable, as the callee may put another array
    // there.
    if (!CanWrite(value.pparray, sizeof(SAFEARRAY*))) return E_INVALIDARG;
    return ArrayAt(*value.pparray, type, depth + 1);
  }
  // A record of one of the script's Types comes by its address, in either form.
  if (type == VT_USERDEFINED) return Sound(!value.byref || CanWrite(value.byref, 1));
  if (byReference) {
    const size_t size = SizeOf(type);
    if (size == 0) return DISP_E_BADVARTYPE;
    if (!value.byref) return S_OK;
    return CanWrite(value.byref, size) ? Value(type, value.byref, depth) : E_INVALIDARG;
  }
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_VARIANT:  // a VARIANT holds none by value; what reads one takes it for nothing
      return S_OK;
    case VT_LPSTR:
      return Sound(!value.byref || TextLength(static_cast<const char*>(value.byref)));
  }
  // Values held directly lie in the union that starts at llVal, so its address serves for each
  // remaining type.
  return SizeOf(type) == 0 ? DISP_E_BADVARTYPE : Value(type, &value.llVal, depth);
}

HRESULT Probe::ArrayAt(const SAFEARRAY* array, VARTYPE element, int depth) {
  if (!array) return S_OK;
  // The fixed part is probed before cDims is read from it. Writing is asked for because locking an
  // array changes its descriptor.
  if (depth > kMaxDepth || !CanWrite(array, sizeof *array) || array->cDims == 0) {
    return E_INVALIDARG;
  }
  // The struct declares one bound, but there are cDims of them. In a 32-bit build three dimensions
  // take 16 + 3 * 8 = 40 bytes.
  const size_t header = offsetof(SAFEARRAY, rgsabound) + array->cDims * sizeof(SAFEARRAYBOUND);
  if (!CanWrite(array, header) || !HasPrefix(*array)) return E_INVALIDARG;

  const VARTYPE type = element == VT_EMPTY ? FeaturedType(*array) : element;
  const size_t size = SizeOf(type);
  const bool opaque = type == VT_EMPTY || type == VT_RECORD || type == VT_USERDEFINED;
  // Elements steps by cbElements and Value reads by type, so the two sizes have to agree. Opaque
  // elements are not read, so any size will do.
  if (!opaque && (size == 0 || array->cbElements != size)) return DISP_E_BADVARTYPE;
  return Elements(*array, opaque ? VARTYPE{VT_EMPTY} : type, depth);
}

// OLE keeps in front of the descriptor what some features tell, and reads it to copy or free the
// array: the interface of its records, the interface of its objects or the type of its elements.
bool Probe::HasPrefix(const SAFEARRAY& array) {
  const auto* start = reinterpret_cast<const char*>(&array);
  if (array.fFeatures & FADF_RECORD) {
    const auto* info = reinterpret_cast<IUnknown* const*>(start) - 1;
    return CanRead(info, sizeof *info) && IsObject(*info, kRecordInfoMethods);
  }
  if (array.fFeatures & FADF_HAVEIID) return CanRead(start - sizeof(IID), sizeof(IID));
  if (array.fFeatures & FADF_HAVEVARTYPE) return CanRead(start - sizeof(DWORD), sizeof(DWORD));
  return true;
}

HRESULT Probe::Elements(const SAFEARRAY& array, VARTYPE element, int depth) {
  size_t count = 1;
  for (USHORT dimension = 0; dimension < array.cDims; ++dimension) {
    if (!Multiply(count, array.rgsabound[dimension].cElements)) return E_INVALIDARG;
  }
  size_t bytes = count;
  // An array without elements may have no data, so pvData is not looked at.
  if (count == 0) return S_OK;
  // In a 32-bit build, 3 by 4 VARIANTs make a count of 12 and 192 bytes to probe.
  if (!Multiply(bytes, array.cbElements) || !CanWrite(array.pvData, bytes)) return E_INVALIDARG;

  if (element != VT_BSTR && element != VT_VARIANT && element != VT_DISPATCH &&
      element != VT_UNKNOWN) {
    return S_OK;
  }
  const auto* data = static_cast<const char*>(array.pvData);
  for (size_t index = 0; index < count; ++index) {
    if (const HRESULT hr = Value(element, data + index * array.cbElements, depth); FAILED(hr)) {
      return hr;
    }
  }
  return S_OK;
}

HRESULT Probe::Variant(const VARIANT& value) { return Nested(value, 0); }

HRESULT Probe::Array(const SAFEARRAY* array, VARTYPE element) { return ArrayAt(array, element, 0); }

// Texts and objects are given themselves, other values by their address.
HRESULT Probe::Element(const SAFEARRAY& array, const void* value) {
  const VARTYPE type = FeaturedType(array);
  // Here `value` is the BSTR or interface pointer, so its own address is what Value expects to
  // read from.
  if (type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN) return Value(type, &value, 0);
  if (!CanRead(value, array.cbElements)) return E_INVALIDARG;
  // Depth 1 is what an element gets when Array checks the whole array.
  return type == VT_VARIANT ? Nested(*static_cast<const VARIANT*>(value), 1) : S_OK;
}

HRESULT Probe::Arguments(const DISPPARAMS* arguments) {
  if (!arguments) return S_OK;
  if (!CanRead(arguments, sizeof *arguments)) return E_INVALIDARG;
  const DISPPARAMS& given = *arguments;
  size_t bytes = given.cArgs;
  // Named arguments are among the cArgs, and a DISPID is smaller than a VARIANT, so once this
  // product fits, the one for the DISPIDs below fits too.
  if (given.cNamedArgs > given.cArgs || !Multiply(bytes, sizeof(VARIANT))) return E_INVALIDARG;
  if (given.cArgs && !CanRead(given.rgvarg, bytes)) return E_INVALIDARG;
  if (given.cNamedArgs && !CanRead(given.rgdispidNamedArgs, given.cNamedArgs * sizeof(DISPID))) {
    return E_INVALIDARG;
  }
  for (UINT index = 0; index < given.cArgs; ++index) {
    if (const HRESULT hr = Nested(given.rgvarg[index], 0); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT OptionalObject(const IUnknown* object, size_t methods) {
  return !object || Probe().IsObject(object, methods) ? S_OK : E_INVALIDARG;
}

HRESULT InOutVariant(VARIANT* value) {
  Probe probe;
  // The old content is probed as well, since clearing the VARIANT releases what it holds. Null
  // fails in CanWrite.
  return probe.CanWrite(value, sizeof *value) ? probe.Variant(*value) : E_INVALIDARG;
}

}  // namespace talmic
