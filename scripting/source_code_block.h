// A named script text, which hands out its tokens and hears how their run goes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/token.h"

namespace talmic {

// A run of consecutive tokens of one block. For use inside the process only.
struct ISourceCodeBlockChunk : IUnknown {
  // Valid as long as the chunk is.
  using Position = std::vector<CComPtr2<IToken>>::const_iterator;

  STDMETHOD(GetFirstToken)(Position* first) = 0;
  STDMETHOD(GetLastToken)(Position* pastLast) = 0;
  STDMETHOD(GetBlock)(ISourceCodeBlock** block) = 0;
};

// The tokens belong to the chunk that is asked for, not to the block: they refer to the block, and
// neither would ever be released if it referred to them.
class CSourceCodeBlock : public ComObject<ISourceCodeBlock> {
 public:
  // Throws std::bad_alloc.
  void SetText(std::wstring_view fileName, std::wstring_view code);
  const std::wstring& Code() const { return m_code; }

  // The token that stands for an instruction or an error; its value is the line. `column` counts
  // from 1 and is 0 when only the line is known. Throws std::bad_alloc.
  CComPtr2<IToken> CreateLineToken(ULONG line, ULONG column);

  STDMETHODIMP Init(BSTR fileName, BSTR code) override;
  STDMETHODIMP GetCompleteChunk(IUnknown** out) override;
  STDMETHODIMP OnProcessBlock(ITalmicCallStack*) override { return S_OK; }
  STDMETHODIMP OnBlockDone(ITalmicCallStack*) override { return S_OK; }
  STDMETHODIMP OnProcessToken(ITalmicCallStack*, IToken*) override { return S_OK; }
  STDMETHODIMP OnProcessInst(ITalmicCallStack*, LONG) override { return S_OK; }
  STDMETHODIMP get_fileName(BSTR* out) override;
  STDMETHODIMP get_sourceCode(BSTR* out) override;

 protected:
  // Throws std::bad_alloc.
  virtual CComPtr2<IToken> CreateToken(OwnedVariant value, const TokenPlace& place);

  // The offset of each line, and last the length of the text. Only a line feed ends a line.
  std::span<const ULONG> LineStarts() const { return m_lineStarts; }

 private:
  std::wstring m_fileName;
  std::wstring m_code;
  std::vector<ULONG> m_lineStarts{0, 0};
};

}  // namespace talmic

__CRT_UUID_DECL(talmic::ISourceCodeBlockChunk, 0x4b8b2ebb, 0x3e2d, 0x4919, 0x98, 0x43, 0x42, 0x6d,
                0xae, 0x9b, 0x46, 0x8a)
