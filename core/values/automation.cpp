// Values in OLE Automation's forms: in VARIANTs, array elements, record fields and host memory.

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/values/array.h"
#include "core/values/simple_values.h"
#include "core/values/value.h"
#include "platform/bstr.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// OLE copies and destroys arrays within arrays by recursion, on the host's stack.
constexpr int kMaxArrayNesting = 32;

// Record fields are not aligned.
template <typename T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

bool NestsWithin(const Value& array, int levels) {
  if (levels == 0) return false;
  if (array.type != (VT_ARRAY | VT_VARIANT)) return true;
  for (size_t i = 0, count = ElementCount(array.parray); i < count; ++i) {
    const Value element = Value::At(VT_VARIANT, ElementAt(*array.parray, i));
    if (element.IsArray() && !NestsWithin(element, levels - 1)) return false;
  }
  return true;
}

void ArrayToVariant(Context& ctx, const Value& array, VARIANT& out) {
  if (BaseType(array.type) == VT_USERDEFINED) {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  } else if (!NestsWithin(array, kMaxArrayNesting)) {
    ctx.RaiseRuntimeError(RuntimeError::OutOfStackSpace);
  } else if (ctx.Check(CopyArray(BaseType(array.type), nullptr, array.parray, &out.parray))) {
    out.vt = array.type;
  }
}

}  // namespace

Value Value::At(VARTYPE type, const void* address) {
  if (type & VT_ARRAY) return Array(BaseType(type), Load<SAFEARRAY*>(address));
  if (IsSimpleType(type)) return {.type = type, .cyVal = LoadSimple(type, address)};
  switch (type) {
    case VT_BSTR:
      return Chars(BstrView(Load<BSTR>(address)));
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return {.type = type, .pdispVal = Load<IDispatch*>(address)};
    case VT_VARIANT:
      return Of(Load<VARIANT>(address));
    case kProcedureType:
    case kDialogType:
    case VT_USERDEFINED:
      return {.type = VT_VOID};
  }
  return {.type = type};
}

Value Value::Of(const VARIANT& variant) {
  const bool refers = variant.vt == (VT_BYREF | VT_VARIANT) && variant.pvarVal;
  const VARIANT& v = refers ? *variant.pvarVal : variant;
  const VARTYPE type = v.vt & (VT_TYPEMASK | VT_ARRAY);
  const void* address = v.vt & VT_BYREF ? v.byref : &v.llVal;
  if (type == VT_VARIANT || !address) return {.type = VT_VOID};
  return At(type, address);
}

void Value::CopyToVariant(Context& ctx, VARIANT& out) const {
  if (IsArray()) return ArrayToVariant(ctx, *this, out);
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_BSTR:
      out.bstrVal = Bstr(View()).Detach();
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      out.pdispVal = CComPtr2(pdispVal).Detach();
      break;
    default:
      if (ElementSize(type, nullptr) == 0) {
        ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
        return;
      }
      out.llVal = cyVal;
  }
  out.vt = type;
}

void Value::ToVariantAs(Context& ctx, VARTYPE as, VARIANT& out) const {
  if (as == type || as == VT_VARIANT) return CopyToVariant(ctx, out);
  switch (as) {
    case VT_EMPTY:
    case VT_VOID:
      return;
    case VT_BSTR:
      return Chars(ToString(ctx).View()).CopyToVariant(ctx, out);
    case VT_DISPATCH:
      return Object(ToObject(ctx)).CopyToVariant(ctx, out);
  }
  ToSimple(ctx, as).CopyToVariant(ctx, out);
}

void Value::StoreAt(Context& ctx, VARTYPE as, void* address) const {
  if (as == type && IsSimpleType(as)) return StoreSimple(as, cyVal, address);
  OwnedVariant converted;
  ToVariantAs(ctx, as, converted);
  if (ctx.Failed()) return;

  // The old value changes places with the new one, and is released when the place is whole again.
  const size_t size = as & VT_ARRAY ? sizeof(SAFEARRAY*) : ElementSize(as, nullptr);
  void* content = as == VT_VARIANT ? static_cast<void*>(&converted) : &converted.llVal;
  auto* bytes = static_cast<std::byte*>(content);
  std::swap_ranges(bytes, bytes + size, static_cast<std::byte*>(address));
}

}  // namespace talmic
