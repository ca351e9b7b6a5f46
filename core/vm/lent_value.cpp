// Copying a variable out for a callee, and its changes back.
#include "core/vm/lent_value.h"

#include "core/context.h"
#include "platform/bstr.h"

namespace talmic {
namespace {

// A fixed-length String lends all its room, however short its text.
void PadWithZeros(BSTR& text, size_t length) {
  if (BstrView(text).size() >= length) return;
  std::wstring padded(BstrView(text));
  padded.resize(length);
  SysFreeString(std::exchange(text, Bstr(padded).Detach()));
}

}  // namespace

void* LentValue::Lend(Context& ctx, Variable& cell, VARTYPE type) {
  cell.Read().ToVariantAs(ctx, type, m_copy);
  if (m_copy.vt == VT_BSTR) PadWithZeros(m_copy.bstrVal, cell.GetFixedLength());
  if (!cell.HoldsOwnValue()) {
    m_pCell = &cell;
    m_lentType = m_copy.vt;
    m_lentBits = m_copy.llVal;
    if (m_copy.vt == VT_BSTR) m_lentText = BstrView(m_copy.bstrVal);
  }
  return type == VT_VARIANT ? static_cast<void*>(&m_copy) : &m_copy.llVal;
}

// A text or an array can change behind the same pointer.
bool LentValue::HasChanged() const {
  if (m_copy.vt != m_lentType || (m_copy.vt & VT_ARRAY)) return true;
  if (m_copy.vt == VT_BSTR) return BstrView(m_copy.bstrVal) != m_lentText.View();
  return m_copy.llVal != m_lentBits;
}

void LentValue::TakeBack(Context& ctx) {
  if (m_pCell && HasChanged()) AdoptVariant(ctx, m_copy, *m_pCell);
}

void AdoptVariant(Context& ctx, OwnedVariant& value, Variable& cell) {
  if (!(value.vt & VT_ARRAY) || (value.vt & VT_BYREF)) return cell.FromVariant(ctx, value);
  const VARIANT array = value.Detach();
  cell.AdoptArray(ctx, BaseType(array.vt), array.parray);
}

}  // namespace talmic
