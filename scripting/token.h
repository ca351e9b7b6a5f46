// A piece of a script's text, with its value and its place.
#pragma once

#include "platform/com/object.h"
#include "platform/variant.h"
#include "resources/talmic_idl.h"

namespace talmic {

// Where a token stands in its block's text, in characters.
struct TokenPlace {
  ULONG offset = 0;
  ULONG length = 0;
  ULONG lineno = 0;  // from 1
  ULONG column = 0;  // from 1; 0 when the token stands for its whole line
};

// Keeps its block alive, so no block may keep a token.
class CToken : public ComObject<IToken> {
 public:
  void Init(OwnedVariant value, ISourceCodeBlock* owner, const TokenPlace& place);

  STDMETHODIMP get_fileName(BSTR* out) override;
  STDMETHODIMP get_offset(ULONG* out) override;
  STDMETHODIMP get_token(VARIANT* out) override;
  STDMETHODIMP get_lineno(ULONG* out) override;
  STDMETHODIMP get_column(ULONG* out) override;
  STDMETHODIMP get_length(ULONG* out) override;

 protected:
  OwnedVariant m_token;
  CComPtr2<ISourceCodeBlock> m_pOwnerBlock;
  TokenPlace m_place;
};

}  // namespace talmic
