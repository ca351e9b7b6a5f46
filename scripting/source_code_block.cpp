// Source blocks and their chunks.

#include "scripting/source_code_block.h"

#include "platform/bstr.h"
#include "platform/com/out.h"
#include "platform/guard.h"
#include "scripting/token_splitter.h"

namespace talmic {
namespace {

class CSourceCodeBlockChunk : public ComObject<ISourceCodeBlockChunk> {
 public:
  CSourceCodeBlockChunk(ISourceCodeBlock* block, std::vector<CComPtr2<IToken>> tokens)
      : m_pBlock(block), m_tokens(std::move(tokens)) {}

  STDMETHODIMP GetFirstToken(Position* out) override { return ReturnValue(m_tokens.begin(), out); }
  STDMETHODIMP GetLastToken(Position* out) override { return ReturnValue(m_tokens.end(), out); }
  STDMETHODIMP GetBlock(ISourceCodeBlock** out) override { return m_pBlock.CopyTo(out); }

 private:
  const CComPtr2<ISourceCodeBlock> m_pBlock;
  const std::vector<CComPtr2<IToken>> m_tokens;
};

std::vector<ULONG> FindLineStarts(std::wstring_view code) {
  std::vector<ULONG> starts{0};
  for (size_t offset = 0; offset < code.size(); ++offset) {
    if (code[offset] == L'\n') starts.push_back(offset + 1);
  }
  starts.push_back(code.size());
  return starts;
}

}  // namespace

void CSourceCodeBlock::SetText(std::wstring_view fileName, std::wstring_view code) {
  m_fileName = fileName;
  m_code = code;
  m_lineStarts = FindLineStarts(code);
}

CComPtr2<IToken> CSourceCodeBlock::CreateLineToken(ULONG line, ULONG column) {
  OwnedVariant value;
  value.vt = VT_I4;
  value.lVal = line;
  const bool isInText = line >= 1 && line < m_lineStarts.size();
  const ULONG offset = isInText ? m_lineStarts[line - 1] : m_lineStarts.back();
  return CreateToken(std::move(value), {offset, 1, line, column});
}

CComPtr2<IToken> CSourceCodeBlock::CreateToken(OwnedVariant value, const TokenPlace& place) {
  const auto token = MakeComObject<CToken>();
  token->Init(std::move(value), this, place);
  return token.Get();
}

STDMETHODIMP CSourceCodeBlock::Init(BSTR fileName, BSTR code) {
  return Guarded([&] {
    SetText(BstrView(fileName), BstrView(code));
    return S_OK;
  });
}

STDMETHODIMP CSourceCodeBlock::GetCompleteChunk(IUnknown** out) {
  return Guarded([&] {
    std::vector<CComPtr2<IToken>> tokens;
    TokenSplitter splitter(m_code);
    while (const auto token = splitter.Next()) {
      tokens.push_back(CreateToken(TokenValue(token->text), token->place));
    }
    return MakeComObject<CSourceCodeBlockChunk>(this, std::move(tokens)).CopyTo(out);
  });
}

STDMETHODIMP CSourceCodeBlock::get_fileName(BSTR* out) { return ReturnText(m_fileName, out); }
STDMETHODIMP CSourceCodeBlock::get_sourceCode(BSTR* out) { return ReturnText(m_code, out); }

}  // namespace talmic
