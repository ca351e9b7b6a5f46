// The plain script engine: one context, the text that it compiled, and the way of its errors to the
// site.
#pragma once

#include <deque>

#include "scripting/script_context.h"
#include "scripting/script_engine.h"
#include "scripting/source_code_block.h"

namespace talmic {

class CTalmicScriptEngine : public ComObject<IScriptEngine> {
 public:
  HRESULT AddScriptText(std::wstring_view code, const SourceOrigin& origin, bool run) override;
  HRESULT AddNamedObject(const std::wstring& name, IDispatch* object) override;
  HRESULT GetEntry(const std::wstring& name, EntryHandle& entry) override;
  HRESULT Call(EntryHandle entry, VARIANT* result, std::span<VARIANT> arguments) override;
  HRESULT Interrupt(HRESULT reason) override {
    return m_context.Interrupt(reason) ? S_OK : S_FALSE;
  }
  HRESULT SetDefaultDispatch(IDispatch* object) override;
  HRESULT SetSite(IActiveScriptSite* site) override;
  HRESULT GetScriptDispatch(IDispatch** out) override;
  HRESULT Init() override;
  HRESULT Reset() override;
  HRESULT Clone(IScriptEngine** out) override;
  HRESULT RunAll() override;

 protected:
  // The block that is to hold a new text.
  virtual HRESULT CreateBlock(std::wstring_view code, const SourceOrigin& origin,
                              CComPtr2<CSourceCodeBlock>& block);

  // Shows a text that has compiled to the debugger, if there is one.
  virtual HRESULT ShowBlock(CSourceCodeBlock&, const SourceOrigin&) { return S_OK; }

  // What the site is shown of an error.
  virtual CComPtr2<IActiveScriptError> CreateScriptError(ITalmicError& error);

  CComPtr2<IActiveScriptSite> m_pSite;
  ScriptContext m_context;
  CComPtr2<CSourceCodeBlock> m_pCompiledBlock;  // the text whose code the context holds

  // Oldest first.
  const std::deque<CComPtr2<CSourceCodeBlock>>& PendingBlocks() const { return m_pendingBlocks; }

 private:
  HRESULT Compile(const CComPtr2<CSourceCodeBlock>& block);
  HRESULT CompileKeptText();
  HRESULT RunNext();

  HRESULT Conclude(const Outcome& outcome, CSourceCodeBlock& block);
  CComPtr2<ITalmicError> DescribeFailure(const ScriptFailure& failure, CSourceCodeBlock& block);
  HRESULT ReportInterpreterError(HRESULT hr);
  HRESULT ReportError(ITalmicError& error, HRESULT hr);

  CComPtr2<IInterpreter> m_pinterp;
  std::deque<CComPtr2<CSourceCodeBlock>> m_pendingBlocks;  // oldest first
};

// Makes and initialises an engine. Throws std::bad_alloc.
template <class Engine = CTalmicScriptEngine>
HRESULT CreateTalmicScriptEngine(IScriptEngine** out) {
  const auto engine = MakeComObject<Engine>();
  if (const HRESULT hr = engine->Init(); FAILED(hr)) return hr;
  return engine.CopyTo(out);
}

}  // namespace talmic
