// The fast loop's way into a cell: numbers that lie in the cell itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/values/array.h"
#include "core/values/record.h"
#include "core/values/simple_values.h"
#include "core/values/variable.h"
#include "platform/bstr.h"

namespace talmic {

// Whatever answers false has changed nothing, and leaves the matter to the general path.
class FastCell {
 public:
  FastCell(Variable& cell) : m_cell(&cell) {}

  Variable& Cell() const { return *m_cell; }
  void Resolve() { m_cell = &m_cell->Resolve(); }

  VARTYPE Type() const { return m_cell->vCurrentType; }
  bool IsVariant() const { return m_cell->dwType == VT_VARIANT; }
  bool IsSimple() const { return m_cell->IsSimple(); }
  bool IsWhole() const { return (Type() | 1) == VT_I4; }  // Integer or Long
  bool IsWholeOrBoolean() const { return IsWhole() || Type() == VT_BOOL; }

  int32_t Whole() const { return m_cell->lVal; }
  double Real() const { return m_cell->dblVal; }  // a Double's or a Date's
  float Single() const { return std::bit_cast<float>(m_cell->lVal); }
  int64_t Bits() const { return m_cell->cyVal; }  // all eight bytes of a simple value

  // Into a cell of that type, VT_R4, VT_R8 or VT_DATE, or a Variant that holds no object, array or
  // text. A Single must fit.
  bool PutReal(VARTYPE type, double x) const {
    if (!Becomes(type)) return false;
    if (type == VT_R4) return m_cell->lVal = std::bit_cast<int32_t>(static_cast<float>(x)), true;
    return m_cell->dblVal = x, true;
  }
  SAFEARRAY* OwnArray() const {
    return (Type() & (VT_ARRAY | VT_BYREF)) == VT_ARRAY ? m_cell->parray : nullptr;
  }

  const String* OwnText() const {
    return Type() == VT_BSTR && !m_cell->nFixedLength ? &m_cell->text : nullptr;
  }

  // The characters of a String of the cell's own or of a String part, which are good until either
  // changes; false for any other cell.
  bool GetText(std::wstring_view& text) const {
    if (const String* own = OwnText()) [[likely]] {
      text = own->View();
      return true;
    }
    return Type() == (VT_BYREF | VT_BSTR) && GetPartText(text);
  }

  bool GetDouble(double& x) const {
    if (Type() == VT_R8) return x = Real(), true;
    return IsWhole() && (x = Whole(), true);
  }

  bool GetLong(int32_t& n) const {
    if (IsWhole()) return n = Whole(), true;
    return Type() == VT_R8 && Round(Real(), n);
  }

  // `type` is Integer, Long or Boolean.
  bool PutWhole(VARTYPE type, int32_t n) const {
    if (!Becomes(type)) {
      if (Type() == VT_R8) return m_cell->dblVal = n, true;
      if (Type() != VT_I4 && (Type() != VT_I2 || n != static_cast<int16_t>(n))) return false;
    }
    m_cell->lVal = n;
    return true;
  }

  bool PutDouble(double x) const {
    if (Becomes(VT_R8)) return m_cell->dblVal = x, true;
    return Type() == VT_I4 && Round(x, m_cell->lVal);
  }

  // Into a String or a Variant that holds no object or array. Throws std::bad_alloc with the cell
  // unchanged.
  bool PutText(std::wstring_view text) const {
    if (!TakesText()) return false;
    m_cell->text = text;
    m_cell->vCurrentType = VT_BSTR;
    return true;
  }

  // Shares the text, which takes no allocation.
  bool PutText(const String& text) const {
    if (!TakesText()) return false;
    m_cell->text = text;
    m_cell->vCurrentType = VT_BSTR;
    return true;
  }

  bool Put(FastCell source) const { return PutSimple(source.Type(), source.m_cell->cyVal); }

  // The same where the cell holds a simple value of the source's type already, as a parameter
  // passed by value mostly does.
  bool PutSame(FastCell source) const {
    if (Type() != source.Type() || !IsSimple()) return false;
    m_cell->cyVal = source.m_cell->cyVal;
    return true;
  }

  // A value of `type` that a cell would hold in `bits`; false for a type that is not simple.
  bool PutSimple(VARTYPE type, int64_t bits) const {
    if ((type | 1) == VT_I4 || type == VT_BOOL) return PutWhole(type, static_cast<int32_t>(bits));
    if (type == VT_R8) return PutDouble(std::bit_cast<double>(bits));
    if (!IsSimpleType(type)) return false;
    if (Becomes(type)) return m_cell->cyVal = bits, true;
    // A Single widens into a Double without loss.
    const float single = std::bit_cast<float>(static_cast<int32_t>(bits));
    return type == VT_R4 && Type() == VT_R8 && (m_cell->dblVal = single, true);
  }

  // Makes a parameter that holds nothing stand for its argument, which may be a part, or a record
  // of the parameter's type.
  bool BindAlias(FastCell argument) const {
    const Variable& target = argument.Cell();
    const bool isRecord = target.pType != nullptr;
    const bool holdsNothing = IsSimple() || (Type() == VT_USERDEFINED && !m_cell->pRecord);
    if (!holdsNothing || m_cell->pType != target.pType) return false;
    if (target.IsBound() && !argument.IsPart() && !isRecord) return false;
    const VARTYPE given = argument.IsPart() || isRecord ? target.StoredType() : target.dwType;
    if (m_cell->dwType != given && !IsVariant()) return false;
    m_cell->place = Variable::Place::Alias;
    m_cell->vCurrentType = Variable::kAlias;
    m_cell->owner.pCell = &argument.Cell();
    return true;
  }

  // Makes a cell that stands for an element of `array` stand for the element `index` instead, which
  // must exist. The general path binds the cell the first time, and pads each element of
  // fixed-length Strings that it binds.
  bool RebindElement(FastCell array, size_t index) const {
    Variable& cell = *m_cell;
    const Variable& owner = *array.m_cell;
    const bool same = cell.place == Variable::Place::Element && cell.owner.pCell == &owner &&
                      cell.pType == owner.pType &&
                      (cell.dwType == VT_USERDEFINED ||
                       ((VT_ARRAY | cell.vCurrentType) == (VT_BYREF | owner.vCurrentType) &&
                        !owner.nFixedLength));
    if (!same) return false;
    cell.owner.nAt = index;
    return true;
  }

  // A part is a field of a record, or an element of an array that holds no records: a cell whose
  // value lies in the memory of another.
  bool IsPart() const {
    return m_cell->place == Variable::Place::Field ||
           (m_cell->place == Variable::Place::Element &&
            m_cell->vCurrentType != (VT_BYREF | VT_USERDEFINED));
  }

  // A part lends its number to the loan's proxy, which then stands in for the part until Repay()
  // puts the number back. Any other cell stays as it is.
  struct Loan {
    Variable proxy;
    std::byte* pPart = nullptr;
    VARTYPE partType = VT_EMPTY;
  };

  // Without `reads` the step only writes the part, which then lends its type but no number.
  bool LendPart(Loan& loan, bool reads = true) {
    loan.pPart = nullptr;
    if (!IsPart()) return true;
    std::byte* const part = PartData();
    if (!part) return false;

    const VARTYPE type = PartType();
    Variable& proxy = loan.proxy;
    if (type == VT_VARIANT) {
      const VARTYPE held = ReadAt<VARTYPE>(part);
      if (!IsSimpleType(held)) return false;
      proxy.cyVal = LoadSimple(held, part + kVariantValue);
      proxy.vCurrentType = held;
    } else {
      if (SimpleSize(type) == 0) return false;
      if (reads) proxy.cyVal = LoadSimple(type, part);
      proxy.vCurrentType = type;
    }
    proxy.dwType = type;
    loan.pPart = part;
    loan.partType = type;
    m_cell = &proxy;
    return true;
  }

  // The type of a part, and where it lies: null for any other cell, or when the record or the
  // element is gone.
  VARTYPE PartType() const { return m_cell->vCurrentType & ~VT_BYREF; }
  std::byte* PartData() const {
    if (m_cell->place == Variable::Place::Field) {
      std::byte* record = RecordData(*m_cell->owner.pCell);
      return record ? record + m_cell->owner.nAt : nullptr;
    }
    return IsPart() ? ElementData(*m_cell) : nullptr;
  }

  // Where the number of a part of that type lies; null for any other cell, or when the record or
  // the element is gone.
  std::byte* PartOf(VARTYPE type) const {
    return m_cell->vCurrentType == (VT_BYREF | type) ? PartData() : nullptr;
  }

  // The same for a simple type, where an element of an array of one dimension is found in line:
  // for the lanes out of the loop, which have the registers for it.
  std::byte* PartOfInLine(VARTYPE type) const {
    const Variable& cell = *m_cell;
    if (cell.vCurrentType != (VT_BYREF | type)) return nullptr;
    if (cell.place != Variable::Place::Element) return PartData();
    const Variable& array = *cell.owner.pCell;
    if (array.vCurrentType != (VT_ARRAY | type) || array.pType) return nullptr;
    const SAFEARRAY* shape = array.parray;
    if (!shape || shape->cDims != 1 || !shape->pvData) return ElementData(cell);
    const bool exists =
        cell.owner.nAt < shape->rgsabound[0].cElements && shape->cbElements == SimpleSize(type);
    return exists ? ElementAt(*shape, cell.owner.nAt) : nullptr;
  }

  // The numbers of parts whose types the step knows, read and written as the one list of simple
  // values says.
  static int32_t WholeAt(VARTYPE type, const std::byte* at) {
    return static_cast<int32_t>(LoadSimple(type, at));
  }
  static double RealAt(const std::byte* at) { return std::bit_cast<double>(LoadSimple(VT_R8, at)); }
  static void PutWholeAt(VARTYPE type, std::byte* at, int32_t n) {
    StoreSimple(type, static_cast<uint32_t>(n), at);
  }
  static void PutRealAt(VARTYPE type, std::byte* at, double x) {
    const int64_t bits =
        type == VT_R4 ? std::bit_cast<uint32_t>(static_cast<float>(x)) : std::bit_cast<int64_t>(x);
    StoreSimple(type, bits, at);
  }

  // A Variant part takes back whatever simple value the proxy holds, with its type.
  static void Repay(const Loan& loan) {
    if (!loan.pPart) return;
    const Variable& proxy = loan.proxy;
    if (loan.partType != VT_VARIANT) return StoreSimple(loan.partType, proxy.cyVal, loan.pPart);
    WriteAt(loan.pPart, proxy.vCurrentType);
    StoreSimple(proxy.vCurrentType, proxy.cyVal, loan.pPart + kVariantValue);
  }

  // Clears the cell, unless that could release an object.
  bool Clear() const {
    if (Type() == Variable::kAlias) return m_cell->Forget(), true;
    if (!IsSimple() && Type() != VT_BSTR) return false;
    m_cell->Clear();
    return true;
  }

 private:
  bool TakesText() const { return m_cell->TakesAnyText() && (IsSimple() || Type() == VT_BSTR); }

  // True when the cell holds that simple type, or is a Variant that now does.
  bool Becomes(VARTYPE type) const {
    if (Type() == type) return true;
    if (!IsVariant() || !IsSimple()) return false;
    m_cell->vCurrentType = type;
    return true;
  }

  static constexpr size_t kVariantValue = offsetof(VARIANT, llVal);

  // Fields lie without padding, so what is not a number is read and written byte by byte too.
  template <typename T>
  static T ReadAt(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  template <typename T>
  static void WriteAt(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof value);
  }

  [[gnu::noinline]] bool GetPartText(std::wstring_view& text) const {
    const std::byte* at = PartData();
    return at && (text = BstrView(ReadAt<BSTR>(at)), true);
  }

  // The number of elements, without a call for the commonest shape.
  static size_t CountOf(const SAFEARRAY* shape) {
    return shape && shape->cDims == 1 && shape->pvData ? shape->rgsabound[0].cElements
                                                       : ElementCount(shape);
  }

  // The element that a cell of a number, a text or a Variant stands for, or null when it is gone.
  [[gnu::noinline]] static std::byte* ElementData(const Variable& cell) {
    const Variable& array = *cell.owner.pCell;
    const VARTYPE element = cell.vCurrentType & ~VT_BYREF;
    if (array.vCurrentType != (VT_ARRAY | element) || array.pType) return nullptr;
    const SAFEARRAY* shape = array.parray;
    const bool exists = shape && cell.owner.nAt < CountOf(shape) &&
                        shape->cbElements == ElementSize(element, nullptr);
    return exists ? ElementAt(*shape, cell.owner.nAt) : nullptr;
  }

  // The data of a record that is the cell's own or an element of an array, or null.
  static std::byte* RecordData(const Variable& record) {
    const Variable& cell = record.place == Variable::Place::Alias ? *record.owner.pCell : record;
    if (cell.vCurrentType == VT_USERDEFINED) return cell.pRecord;
    if (cell.place != Variable::Place::Element || !cell.pType) return nullptr;
    const Variable& array = *cell.owner.pCell;
    if (array.vCurrentType != (VT_ARRAY | VT_USERDEFINED) || array.pType != cell.pType) {
      return nullptr;
    }
    const SAFEARRAY* shape = array.parray;
    const bool exists = cell.owner.nAt < CountOf(shape) && shape->cbElements == cell.pType->nSize;
    return exists ? ElementAt(*shape, cell.owner.nAt) : nullptr;
  }

  static bool Round(double x, int32_t& n) {
    if (!(std::fabs(x) < INT32_MAX)) return false;
    n = static_cast<int32_t>(x + std::copysign(0.5, x));
    return true;
  }

  Variable* m_cell;
};

}  // namespace talmic
