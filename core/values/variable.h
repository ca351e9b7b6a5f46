// The cell of the language: every variable, constant, temporary, parameter and record field is one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/values/simple_values.h"
#include "core/values/string.h"
#include "core/values/value.h"

namespace talmic {

struct DialogInfo;
struct ProcedureDesc;

// What a cell is to the program. In a procedure's local range, each activation has its own
// Variables and Temporaries, while Shared cells and Constants exist once.
enum class Role : uint8_t { Variable, Shared, Temporary, Constant };

// A cell has a declared type and either holds its value, owning the text, object reference, array
// or record, or is bound to where the value is kept. A binding to an element or a field names the
// cell that owns the memory, never the memory, so no ReDim or Erase can leave it dangling.
class Variable {
 public:
  static constexpr int16_t kUnnamed = -1;

  Variable() = default;
  Variable(const Variable&) = delete;
  ~Variable();

  int16_t nSymbol = kUnnamed;  // its name
  Role role = Role::Variable;

  // --- Declaration

  // Gives the cell a declared type and that type's empty value. An array (VT_ARRAY with the element
  // type) is dynamic until it adopts a fixed one. `fixedLength` is for Strings and their arrays,
  // `recordType` for records and theirs.
  void SetType(VARTYPE type, uint16_t fixedLength = 0, const TypeDesc* recordType = nullptr);
  void SetProcedure(ProcedureDesc& procedure);
  void SetDialog(DialogInfo& dialog);

  VARTYPE GetType() const { return dwType; }
  VARTYPE GetBaseType() const { return BaseType(dwType); }
  uint16_t GetFixedLength() const { return nFixedLength; }
  const TypeDesc* GetRecordType() const { return pType; }
  ProcedureDesc* GetProcedure() const { return dwType == kProcedureType ? pProcedure : nullptr; }
  DialogInfo* GetDialog() const { return dwType == kDialogType ? pDialog : nullptr; }

  // --- Reading. A fixed-length String shows all its characters, zeros included. An element that
  // no longer exists reads as Empty.

  Value Read() const { return IsSimple() ? ReadSimple() : ReadAnywhere(); }
  VARTYPE GetCurrentType() const { return Read().type; }
  bool IsArray() const { return Read().IsArray(); }
  SAFEARRAY* GetArray() const;  // null when it has none

  int16_t ToInteger(Context& ctx) const { return Read().ToInteger(ctx); }
  int32_t ToLong(Context& ctx) const { return Read().ToLong(ctx); }
  double ToDouble(Context& ctx) const { return Read().ToDouble(ctx); }
  bool ToBoolean(Context& ctx) const { return Read().ToBoolean(ctx); }
  IDispatch* ToObject(Context& ctx) const { return Read().ToObject(ctx); }
  Text ToString(Context& ctx) const { return Read().ToString(ctx); }

  // --- Writing. Errors are raised in the Context and leave the old value.

  // The one assignment of the language: converts to the declared type, while a Variant takes the
  // value's. Arrays and records are copied; an object gets a reference.
  void Assign(Context& ctx, const Value& value) {
    if (!TakesAsItIs(value)) return AssignAny(ctx, value);
    vCurrentType = value.type;
    cyVal = value.cyVal;
  }

  // Assigns what `source` holds without copying it, and clears `source`.
  void Take(Context& ctx, Variable& source);

  // Assigns an array that the caller gives up, whatever happens.
  void AdoptArray(Context& ctx, VARTYPE element, SAFEARRAY* array);

  // Assigns a VARIANT from outside. Booleans and Bytes arrive as Integers, an IUnknown as its
  // IDispatch; a type that the language lacks is a Type mismatch.
  void FromVariant(Context& ctx, const VARIANT& variant);

  // Assigns the two values' texts, one after the other. Neither may be an object.
  void Concatenate(Context& ctx, const Value& left, const Value& right);

  // Gives the value up: a Variant becomes Empty, any other type zero, an array dynamic and without
  // elements. A bound cell is unbound, and what it was bound to stays as it is.
  void Clear() noexcept {
    if (!IsSimple()) return Release();
    cyVal = 0;
    if (dwType == VT_VARIANT) vCurrentType = VT_EMPTY;
  }

  // Where the array is kept, for ReDim; null unless the value is an array.
  SAFEARRAY** ArraySlot();

  // The characters of a fixed-length String wherever it is kept, for the caller to write every
  // one of them in place, zeros included; empty for any other cell.
  std::span<wchar_t> FixedCharacters();

  // --- Binding

  // A ByRef parameter stands for its argument: use Resolve() before anything else.
  void BindAlias(Variable& target);
  Variable& Resolve() { return vCurrentType == kAlias ? *owner.pCell : *this; }

  // The value is kept at `address` in OLE Automation's form of `storedType`; VT_LPWSTR is the
  // characters of a fixed-length String. The memory must outlive the binding.
  void BindToHost(VARTYPE storedType, void* address);
  void BindToElement(Variable& array, size_t index);
  void BindToField(Variable& record, size_t offset);

  bool IsBound() const { return vCurrentType & VT_BYREF; }
  std::byte* BoundAddress() const;  // where the value lies now; null when the element is gone

  // The record of which this cell is a field, and where in it.
  const Variable* FieldOwner() const { return place == Place::Field ? owner.pCell : nullptr; }
  size_t FieldOffset() const { return owner.nAt; }

  // The type that an assignment converts to: the declared one, or that of the bound element.
  VARTYPE StoredType() const { return place == Place::Own ? dwType : BoundType(); }

  // As an argument: true when a callee must get a copy, false when it may change the cell.
  bool HoldsOwnValue() const { return role >= Role::Temporary && !IsBound(); }

 private:
  friend class FastCell;

  enum class Place : uint8_t { Own, Alias, Host, Element, Field };
  static constexpr VARTYPE kAlias = VT_BYREF;

  // Simple values lie in the cell and own nothing.
  bool IsSimple() const { return IsSimpleType(vCurrentType); }
  bool TakesAnyText() const {
    return place == Place::Own && (dwType == VT_VARIANT || (dwType == VT_BSTR && !nFixedLength));
  }
  Value ReadSimple() const { return {.type = vCurrentType, .cyVal = cyVal}; }
  // A simple value that needs no conversion, in place of another: most of what runs.
  bool TakesAsItIs(const Value& value) const {
    return place == Place::Own && IsSimple() && IsSimpleType(value.type) &&
           (dwType == VT_VARIANT || (dwType == value.type && SimpleSize(dwType) != 0));
  }
  void AssignAny(Context& ctx, const Value& value);
  VARTYPE BoundType() const {
    if (place == Place::Alias) return owner.pCell->StoredType();
    const VARTYPE stored = vCurrentType & ~VT_BYREF;
    return stored == VT_LPWSTR ? VARTYPE{VT_BSTR} : stored;
  }
  Value ReadAnywhere() const;
  void Release() noexcept;
  // Makes the cell hold the empty value of its type, and leaves what it held to the caller.
  void Forget() noexcept {
    place = Place::Own;
    vCurrentType = dwType == VT_VARIANT ? VARTYPE{VT_EMPTY} : dwType;
    cyVal = 0;
  }
  void Bind(Place where, VARTYPE storedType);
  std::byte* ElementAddress() const;
  Value ReadBound() const;
  void AssignBound(Context& ctx, const Value& value);
  void AssignVariant(Context& ctx, const Value& value);
  void AssignText(Context& ctx, const Value& value);
  void AssignArray(Context& ctx, const Value& array);
  void InstallArray(VARTYPE type, SAFEARRAY* array);
  void Hold(const Value& value);
  void AssignRecord(Context& ctx, const Value& record);
  bool AcceptsArray(const Value& array) const;

  Place place = Place::Own;
  VARTYPE dwType = VT_VARIANT;
  VARTYPE vCurrentType = VT_EMPTY;  // of a bound cell: VT_BYREF with the stored type
  union {
    int64_t cyVal = 0;  // all eight bytes of any simple value
    int32_t lVal;
    double dblVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    std::byte* pRecord;
    ProcedureDesc* pProcedure;
    DialogInfo* pDialog;
    void* pHost;
    struct {
      Variable* pCell;
      size_t nAt;  // the element's number or the field's offset
    } owner;
  };
  String text;  // empty unless the cell holds a String
  const TypeDesc* pType = nullptr;
  uint16_t nFixedLength = 0;
};

}  // namespace talmic
