// A cell's declaration, its bindings, and reading it. Writing is in assignment.cpp.

#include "core/values/variable.h"

#include <algorithm>

#include "core/values/array.h"
#include "core/values/record.h"

namespace talmic {

// Clear empties a record but leaves its block allocated, so the block is freed here. A bound cell
// comes out of Clear with a null pRecord, and the delete does nothing.
Variable::~Variable() {
  Clear();
  if (vCurrentType == VT_USERDEFINED) delete[] pRecord;
}

// Bind comes first because giving up the old value still needs the old pType and nFixedLength.
void Variable::SetType(VARTYPE type, uint16_t fixedLength, const TypeDesc* recordType) {
  Bind(Place::Own, VT_EMPTY);
  dwType = type;
  vCurrentType = type == VT_VARIANT ? VARTYPE{VT_EMPTY} : type;
  pType = BaseType(type) == VT_USERDEFINED ? recordType : nullptr;
  nFixedLength = 0;

  if (type == VT_USERDEFINED && pType) pRecord = new std::byte[pType->nSize]();
  if (type == VT_BSTR && fixedLength) std::fill_n(text.Fill(fixedLength), fixedLength, L'\0');
  // An array of fixed-length Strings keeps the length too, as FixedCharacters reads it from the
  // array's cell for a cell bound to an element.
  if (BaseType(type) == VT_BSTR) nFixedLength = fixedLength;
}

void Variable::SetProcedure(ProcedureDesc& procedure) {
  SetType(kProcedureType);
  pProcedure = &procedure;
}

void Variable::SetDialog(DialogInfo& dialog) {
  SetType(kDialogType);
  pDialog = &dialog;
}

Value Variable::ReadAnywhere() const {
  if (IsBound()) return ReadBound();
  if (vCurrentType != VT_BSTR) return {.type = vCurrentType, .cyVal = cyVal, .pType = pType};
  // Without pString a reader is not offered this buffer for sharing. Fill keeps a buffer only
  // while it has a single owner, and would otherwise start a new one.
  if (nFixedLength) return Value::Chars(text.View());

  Value value = Value::Chars(text.View());
  value.pString = &text;
  return value;
}

Value Variable::ReadBound() const {
  if (place == Place::Alias) return owner.pCell->Read();
  std::byte* address = BoundAddress();
  if (!address) return {};

  const VARTYPE stored = vCurrentType & ~VT_BYREF;
  if (stored == VT_LPWSTR) return Value::Chars({reinterpret_cast<wchar_t*>(address), nFixedLength});
  if (stored == VT_USERDEFINED) return {.type = stored, .pRecord = address, .pType = pType};
  Value value = Value::At(stored, address);
  if (stored & VT_ARRAY) value.pType = pType;
  return value;
}

SAFEARRAY* Variable::GetArray() const {
  const Value value = Read();
  return value.IsArray() ? value.parray : nullptr;
}

SAFEARRAY** Variable::ArraySlot() {
  if (place == Place::Alias) return owner.pCell->ArraySlot();
  if (!IsArray()) return nullptr;
  if (place == Place::Own) return &parray;
  if (vCurrentType & VT_ARRAY) return reinterpret_cast<SAFEARRAY**>(BoundAddress());

  // IsArray has just read through the same address, so it is not null here. The VARIANT may refer
  // to another one, and that one may refer to an array kept elsewhere.
  auto* variant = reinterpret_cast<VARIANT*>(BoundAddress());
  if (variant->vt == (VT_BYREF | VT_VARIANT)) variant = variant->pvarVal;
  return variant->vt & VT_BYREF ? variant->pparray : &variant->parray;
}

// Releasing an object can run any code, so the cell is whole again before that happens.
void Variable::Release() noexcept {
  if (vCurrentType == kProcedureType || vCurrentType == kDialogType) return;
  if (vCurrentType == VT_USERDEFINED) {
    if (pRecord) ClearRecord(*pType, pRecord);
    return;
  }

  const Value old{.type = vCurrentType, .cyVal = cyVal};
  Forget();

  if (old.type & VT_BYREF) return;
  if (old.type == VT_BSTR && nFixedLength) {
    // A cleared fixed-length String is all spaces, whereas SetType starts one with zeros.
    std::fill_n(text.Fill(nFixedLength), nFixedLength, L' ');
  } else if (old.type == VT_BSTR) {
    text.Clear();
  } else if (old.IsArray()) {
    DestroyArray(pType, old.parray);
  } else if (old.type == VT_DISPATCH && old.pdispVal) {
    old.pdispVal->Release();
  }
}

std::span<wchar_t> Variable::FixedCharacters() {
  if (place == Place::Alias) return owner.pCell->FixedCharacters();
  if (StoredType() != VT_BSTR) return {};
  if (place == Place::Own) return {nFixedLength ? text.Fill(nFixedLength) : nullptr, nFixedLength};

  std::byte* address = BoundAddress();
  if (!address) return {};
  if (vCurrentType == (VT_BYREF | VT_LPWSTR)) {
    return {reinterpret_cast<wchar_t*>(address), nFixedLength};
  }
  if (place != Place::Element) return {};
  const BSTR element = *reinterpret_cast<BSTR*>(address);
  // The declared length is that of the array's cell, but the element may be shorter: with 10
  // declared and 4 present, the span has 4 characters. A null BSTR counts as 0.
  return {element, std::min<size_t>(SysStringLen(element), owner.pCell->nFixedLength)};
}

void Variable::Bind(Place where, VARTYPE storedType) {
  Clear();
  if (vCurrentType == VT_USERDEFINED) delete[] pRecord;
  cyVal = 0;
  place = where;
  vCurrentType = where == Place::Own ? storedType : VT_BYREF | storedType;
}

void Variable::BindAlias(Variable& target) {
  Bind(Place::Alias, VT_EMPTY);
  // Resolving the target here keeps aliases one step long, so Resolve need not loop when a ByRef
  // parameter is passed on.
  owner.pCell = &target.Resolve();
}

void Variable::BindToHost(VARTYPE storedType, void* address) {
  Bind(Place::Host, storedType);
  pHost = address;
}

// An array of type VT_ARRAY | VT_I4 gives a cell of VT_BYREF | VT_I4. ElementAddress compares
// pType, which stays as SetType left it, so a cell for records must be declared with their type
// first.
void Variable::BindToElement(Variable& array, size_t index) {
  Bind(Place::Element, BaseType(array.GetCurrentType()));
  owner = {&array.Resolve(), index};
}

void Variable::BindToField(Variable& record, size_t offset) {
  Bind(Place::Field, nFixedLength ? VARTYPE{VT_LPWSTR} : dwType);
  owner = {&record, offset};
}

// Null when the element, or the record of the field, is gone.
std::byte* Variable::BoundAddress() const {
  if (place == Place::Host) return static_cast<std::byte*>(pHost);
  if (place == Place::Element) return ElementAddress();
  const Value record = owner.pCell->Read();
  return record.type == VT_USERDEFINED && record.pRecord ? record.pRecord + owner.nAt : nullptr;
}

std::byte* Variable::ElementAddress() const {
  // Two cells bound to each other's elements would otherwise look each other up without end.
  if (owner.pCell->place == Place::Element) return nullptr;
  const Value array = owner.pCell->Read();
  const VARTYPE element = vCurrentType & ~VT_BYREF;
  // The array may have changed since the binding, so everything is checked anew: if number 5 was
  // bound and 5 elements are left, 5 < 5 fails and the cell reads as Empty.
  const bool exists = array.type == (VT_ARRAY | element) && array.pType == pType &&
                      owner.nAt < ElementCount(array.parray) &&
                      array.parray->cbElements == ElementSize(element, pType);
  return exists ? ElementAt(*array.parray, owner.nAt) : nullptr;
}

}  // namespace talmic
