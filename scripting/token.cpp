// A token's properties.

#include "scripting/token.h"

#include "platform/com/out.h"

namespace talmic {

void CToken::Init(OwnedVariant value, ISourceCodeBlock* owner, const TokenPlace& place) {
  m_token = std::move(value);
  m_pOwnerBlock = owner;
  m_place = place;
}

STDMETHODIMP CToken::get_fileName(BSTR* out) { return m_pOwnerBlock->get_fileName(out); }
STDMETHODIMP CToken::get_offset(ULONG* out) { return ReturnValue(m_place.offset, out); }
STDMETHODIMP CToken::get_lineno(ULONG* out) { return ReturnValue(m_place.lineno, out); }
STDMETHODIMP CToken::get_column(ULONG* out) { return ReturnValue(m_place.column, out); }
STDMETHODIMP CToken::get_length(ULONG* out) { return ReturnValue(m_place.length, out); }

STDMETHODIMP CToken::get_token(VARIANT* out) {
  return out ? VariantCopy(out, &m_token) : E_POINTER;
}

}  // namespace talmic
