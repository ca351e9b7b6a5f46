// The fast loop's way into a cell: numbers that lie in the cell itself.
#pragma once

#include <cstdint>

#include "core/values/variable.h"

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
  double Real() const { return m_cell->dblVal; }
  SAFEARRAY* OwnArray() const {
    return (Type() & (VT_ARRAY | VT_BYREF)) == VT_ARRAY ? m_cell->parray : nullptr;
  }

  const String* OwnText() const {
    return Type() == VT_BSTR && !m_cell->nFixedLength ? &m_cell->text : nullptr;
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

  bool Put(FastCell source) const {
    if (source.IsWholeOrBoolean()) return PutWhole(source.Type(), source.Whole());
    if (source.Type() == VT_R8) return PutDouble(source.Real());
    if (!source.IsSimple() || !Becomes(source.Type())) return false;
    m_cell->cyVal = source.m_cell->cyVal;
    return true;
  }

  // Makes a parameter that holds nothing stand for its argument.
  bool BindAlias(FastCell argument) const {
    const Variable& target = argument.Cell();
    if (!IsSimple() || target.IsBound() || target.pType) return false;
    if (m_cell->dwType != target.dwType && !IsVariant()) return false;
    m_cell->place = Variable::Place::Alias;
    m_cell->vCurrentType = Variable::kAlias;
    m_cell->owner.pCell = &argument.Cell();
    return true;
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

  static bool Round(double x, int32_t& n) {
    if (!(std::fabs(x) < INT32_MAX)) return false;
    n = static_cast<int32_t>(x + std::copysign(0.5, x));
    return true;
  }

  Variable* m_cell;
};

}  // namespace talmic
