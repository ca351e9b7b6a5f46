// Writing to a cell. The value may be a view of what the cell holds, and releasing an object can
// run any code; so the new value is always in place before the old one is let go.

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/values/array.h"
#include "core/values/variable.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// A fixed-length String takes the text as far as its first zero, if any, and cuts it to `length`
// characters or pads it with spaces.
void WriteFixed(wchar_t* to, size_t length, std::wstring_view text) {
  text = text.substr(0, std::min(text.find(L'\0'), size_t{length}));
  if (!text.empty()) std::memmove(to, text.data(), text.size() * sizeof(wchar_t));
  std::fill(to + text.size(), to + length, L' ');
}

}  // namespace

void Variable::AssignAny(Context& ctx, const Value& value) {
  if (place == Place::Alias) return owner.pCell->Assign(ctx, value);

  const VARTYPE stored = StoredType();
  if (value.type == VT_DISPATCH && stored != VT_DISPATCH && stored != VT_VARIANT) {
    // Asking for the default property comes first, as it can change this very cell.
    OwnedVariant property;
    value.ToVariantAs(ctx, stored, property);
    if (!ctx.Failed()) Assign(ctx, Value::Of(property));
  } else if (stored == VT_USERDEFINED) {
    AssignRecord(ctx, value);
  } else if (stored & VT_ARRAY) {
    AssignArray(ctx, value);
  } else if (place != Place::Own) {
    AssignBound(ctx, value);
  } else if (stored == VT_VARIANT) {
    AssignVariant(ctx, value);
  } else if (stored == VT_BSTR) {
    AssignText(ctx, value);
  } else if (stored == value.type && ElementSize(stored, nullptr) != 0) {
    Hold(value);
  } else if (const Value converted = value.ToSimple(ctx, stored); !ctx.Failed()) {
    Hold(converted);
  }
}

// Takes a simple value or an object as it is.
void Variable::Hold(const Value& value) {
  if (value.type == VT_DISPATCH && value.pdispVal) value.pdispVal->AddRef();
  const Value old{.type = vCurrentType, .cyVal = cyVal};
  vCurrentType = value.type;
  cyVal = value.cyVal;

  if (old.type == VT_BSTR && value.type != VT_BSTR) text.Clear();
  if (old.IsArray()) DestroyArray(pType, old.parray);
  if (old.type == VT_DISPATCH && old.pdispVal) old.pdispVal->Release();
}

void Variable::AssignVariant(Context& ctx, const Value& value) {
  if (value.type == VT_BSTR) {
    AssignText(ctx, value);
  } else if (value.IsArray()) {
    AssignArray(ctx, value);
  } else if (value.type <= VT_NULL || ElementSize(value.type, nullptr) != 0) {
    Hold(value);
  } else {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  }
}

void Variable::AssignText(Context& ctx, const Value& value) {
  if (value.type != VT_BSTR) {
    const Text converted = value.ToString(ctx);
    if (!ctx.Failed()) AssignText(ctx, Value::Chars(converted.View()));
    return;
  }
  if (nFixedLength) {
    WriteFixed(text.Fill(nFixedLength), nFixedLength, value.View());
  } else if (value.pString) {
    text = *value.pString;
  } else {
    text = value.View();
  }
  if (vCurrentType != VT_BSTR) Hold({.type = VT_BSTR});
}

void Variable::Concatenate(Context& ctx, const Value& left, const Value& right) {
  String converted;
  const String* head = left.type == VT_BSTR ? left.pString : nullptr;
  if (!head) head = &(converted = left.ToString(ctx).View());
  if (ctx.Failed()) return;
  const Text tail = right.ToString(ctx);
  if (ctx.Failed()) return;

  if (TakesAnyText()) {
    text.Join(*head, tail.View());
    if (vCurrentType != VT_BSTR) Hold({.type = VT_BSTR});
  } else {
    converted.Join(*head, tail.View());
    Assign(ctx, Value::Chars(converted.View()));
  }
}

void Variable::AssignBound(Context& ctx, const Value& value) {
  std::byte* address = BoundAddress();
  if (!address) {
    ctx.RaiseRuntimeError(RuntimeError::SubscriptOutOfRange);
    return;
  }
  const VARTYPE stored = vCurrentType & ~VT_BYREF;
  const size_t length = place == Place::Element ? owner.pCell->nFixedLength : nFixedLength;
  if (length == 0 || StoredType() != VT_BSTR) return value.StoreAt(ctx, StoredType(), address);

  const Text converted = value.ToString(ctx);
  if (ctx.Failed()) return;
  if (stored == VT_LPWSTR) {
    return WriteFixed(reinterpret_cast<wchar_t*>(address), length, converted.View());
  }
  std::wstring padded(length, L' ');
  WriteFixed(padded.data(), length, converted.View());
  Value::Chars(padded).StoreAt(ctx, VT_BSTR, address);
}

void Variable::AssignRecord(Context& ctx, const Value& record) {
  if (record.type != VT_USERDEFINED || record.pType != pType) {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
    return;
  }
  const Value own = Read();
  if (own.type != VT_USERDEFINED || !own.pRecord || !record.pRecord) {
    ctx.RaiseRuntimeError(RuntimeError::SubscriptOutOfRange);
    return;
  }
  CopyRecord(*pType, own.pRecord, record.pRecord);
}

// A Variant takes any array but one of records, and so does a dynamic array of Variants.
bool Variable::AcceptsArray(const Value& array) const {
  if (!array.IsArray()) return false;
  const size_t elementSize = ElementSize(BaseType(array.type), array.pType);
  if (array.parray && elementSize != 0 && array.parray->cbElements != elementSize) return false;
  if (array.pType != pType || (BaseType(array.type) == VT_USERDEFINED && !pType)) return false;

  const VARTYPE stored = StoredType();
  if (stored == VT_VARIANT) return true;
  if (!(stored & VT_ARRAY) || IsFixedArray(GetArray())) return false;
  return stored == array.type || (stored == (VT_ARRAY | VT_VARIANT) && place == Place::Own);
}

void Variable::AssignArray(Context& ctx, const Value& array) {
  SAFEARRAY* copy = nullptr;
  if (!AcceptsArray(array)) {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  } else if (ctx.Check(CopyArray(BaseType(array.type), pType, array.parray, &copy))) {
    InstallArray(array.type, copy);
  }
}

// The cell is unbound, or bound to a host's pointer to an array.
void Variable::InstallArray(VARTYPE type, SAFEARRAY* array) {
  if (place == Place::Own) return Hold({.type = type, .parray = array});
  DestroyArray(pType, std::exchange(*static_cast<SAFEARRAY**>(pHost), array));
}

void Variable::AdoptArray(Context& ctx, VARTYPE element, SAFEARRAY* array) {
  if (place == Place::Alias) return owner.pCell->AdoptArray(ctx, element, array);

  Value value = Value::Array(element, array);
  if (element == VT_USERDEFINED) value.pType = pType;
  if (place == Place::Own && AcceptsArray(value)) return InstallArray(value.type, array);

  const OnExit release([&] { DestroyArray(value.pType, array); });
  Assign(ctx, value);
}

void Variable::Take(Context& ctx, Variable& source) {
  if (&source == this) return;
  if (source.vCurrentType == VT_BSTR && source.TakesAnyText() && TakesAnyText()) {
    text.Swap(source.text);
    if (vCurrentType != VT_BSTR) Hold({.type = VT_BSTR});
  } else if (source.place == Place::Own && source.IsArray() && !source.pType) {
    AdoptArray(ctx, BaseType(source.vCurrentType), std::exchange(source.parray, nullptr));
  } else {
    Assign(ctx, source.Read());
  }
  source.Clear();
}

void Variable::FromVariant(Context& ctx, const VARIANT& variant) {
  if (variant.vt == VT_LPSTR) {
    const auto* ansi = static_cast<const char*>(variant.byref);
    return Assign(ctx, Value::Chars(AnsiToWide(ansi ? ansi : "")));
  }
  Value value = Value::Of(variant);
  value.type = ArrivesAs(value.type);
  if (value.type != VT_UNKNOWN) return Assign(ctx, value);

  CComPtr2<IDispatch> object;
  IUnknown* unknown = value.pdispVal;
  if (!unknown || ctx.Check(unknown->QueryInterface(IID_IDispatch, object.PutVoid()))) {
    Assign(ctx, Value::Object(object.Get()));
  }
}

}  // namespace talmic
