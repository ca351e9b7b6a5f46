// A source block that a debugger can read as a document, and that passes on to its engine what it
// hears of a run.
#pragma once

#include <activdbg.h>

#include <memory>

#include "scripting/script_engine.h"
#include "scripting/source_code_block.h"

namespace talmic {

class CDebuggableTalmicScriptEngine;

// Positions count characters from the start of the block's text.
class CDebuggableSourceCodeBlock
    : public ComObject<CSourceCodeBlock,
                       Chain<IDebugDocumentText, IDebugDocument, IDebugDocumentInfo>> {
 public:
  // A debugger may keep a document for longer than its engine lives.
  using EngineLink = std::weak_ptr<CDebuggableTalmicScriptEngine>;

  // Throws std::bad_alloc.
  void InitBlock(std::wstring_view fileName, std::wstring_view code, EngineLink engine,
                 IActiveScriptSite* site, const SourceOrigin& origin);

  const SourceOrigin& Origin() const { return m_origin; }

  // The host's debug site, or null.
  IActiveScriptSiteDebug32* DebugSite() const { return m_pDebugSite.Get(); }

  // Sets or clears the breakpoint at a line of the text.
  HRESULT SetBreakpoint(ULONG line, bool enabled);

  HRESULT EnumCodeContextsOfPosition(ULONG, ULONG, IEnumDebugCodeContexts**) { return E_NOTIMPL; }

  // A provider of this document, for a node of the debug application. Throws std::bad_alloc.
  CComPtr2<IDebugDocumentProvider> CreateProvider();

  // ISourceCodeBlock
  STDMETHODIMP OnProcessBlock(ITalmicCallStack* callStack) override;
  STDMETHODIMP OnBlockDone(ITalmicCallStack* callStack) override;
  STDMETHODIMP OnProcessToken(ITalmicCallStack* callStack, IToken* token) override;
  STDMETHODIMP OnProcessInst(ITalmicCallStack* callStack, LONG bps) override;

  // IDebugDocumentText
  STDMETHODIMP GetName(DOCUMENTNAMETYPE type, BSTR* name) override;
  STDMETHODIMP GetDocumentClassId(CLSID*) override;
  STDMETHODIMP GetDocumentAttributes(TEXT_DOC_ATTR* attributes) override;
  STDMETHODIMP GetSize(ULONG* lines, ULONG* characters) override;
  STDMETHODIMP GetPositionOfLine(ULONG line, ULONG* position) override;
  STDMETHODIMP GetLineOfPosition(ULONG position, ULONG* line, ULONG* offsetInLine) override;
  STDMETHODIMP GetText(ULONG position, WCHAR* text, SOURCE_TEXT_ATTR* attributes, ULONG* count,
                       ULONG maxCount) override;
  STDMETHODIMP GetPositionOfContext(IDebugDocumentContext* context, ULONG* position,
                                    ULONG* count) override;
  STDMETHODIMP GetContextOfPosition(ULONG, ULONG, IDebugDocumentContext**) override {
    return E_NOTIMPL;
  }

 protected:
  CComPtr2<IToken> CreateToken(OwnedVariant value, const TokenPlace& place) override;

 private:
  EngineLink m_pEngine;
  CComPtr2<IActiveScriptSiteDebug32> m_pDebugSite;
  SourceOrigin m_origin;
};

}  // namespace talmic
