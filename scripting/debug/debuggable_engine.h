// The script engine of the registered class: the plain one, attached to a debugger when there is
// one, and with positions in its errors.
#pragma once

#include <activdbg.h>

#include <map>
#include <memory>

#include "core/vm/program.h"
#include "scripting/debug/break_control.h"
#include "scripting/debug/debug_framework.h"
#include "scripting/debug/debug_source_code_block.h"
#include "scripting/talmic_script_engine.h"

namespace talmic {

// Offers the debugger no stack frames and no way from a position to a code context.
class CDebuggableTalmicScriptEngine
    : public ComObject<CTalmicScriptEngine, IActiveScriptDebug32, IDebugStackFrameSniffer,
                       IRemoteDebugApplicationEvents>,
      private InstructionObserver {
 public:
  ~CDebuggableTalmicScriptEngine() override;

  // IScriptEngine. Debugging goes on through resets, and ends when the site is taken away.
  HRESULT SetSite(IActiveScriptSite* site) override;
  HRESULT Reset() override;

  // What the engine's blocks pass on.
  HRESULT SetBreakpoint(CSourceCodeBlock& block, ULONG line, bool enabled);
  void OnProcessBlock(CSourceCodeBlock& block, ITalmicCallStack* callStack);
  void OnBlockDone() { m_breaks.LeaveBlock(); }
  void OnProcessToken(IToken* token);
  HRESULT OnProcessInst(BREAKPOINT_STATE bps);

  // IActiveScriptDebug32
  STDMETHODIMP GetScriptTextAttributes(LPCOLESTR code, ULONG count, LPCOLESTR, DWORD,
                                       SOURCE_TEXT_ATTR* attributes) override;
  STDMETHODIMP GetScriptletTextAttributes(LPCOLESTR code, ULONG count, LPCOLESTR delimiter,
                                          DWORD flags, SOURCE_TEXT_ATTR* attributes) override;
  STDMETHODIMP EnumCodeContextsOfPosition(DWORD sourceContext, ULONG offset, ULONG count,
                                          IEnumDebugCodeContexts** out) override;

  // IDebugStackFrameSniffer
  STDMETHODIMP EnumStackFrames(IEnumDebugStackFrames**) override { return E_NOTIMPL; }

  // IRemoteDebugApplicationEvents
  STDMETHODIMP OnConnectDebugger(IApplicationDebugger*) override;
  STDMETHODIMP OnDisconnectDebugger() override;
  STDMETHODIMP OnSetName(LPCOLESTR name) override;
  STDMETHODIMP OnDebugOutput(LPCOLESTR text) override;
  STDMETHODIMP OnClose() override;
  STDMETHODIMP OnEnterBreakPoint(IRemoteDebugApplicationThread*) override;
  STDMETHODIMP OnLeaveBreakPoint(IRemoteDebugApplicationThread*) override;
  STDMETHODIMP OnCreateThread(IRemoteDebugApplicationThread*) override;
  STDMETHODIMP OnDestroyThread(IRemoteDebugApplicationThread*) override;
  STDMETHODIMP OnBreakFlagChange(APPBREAKFLAGS flags, IRemoteDebugApplicationThread*) override;

 protected:
  HRESULT CreateBlock(std::wstring_view code, const SourceOrigin& origin,
                      CComPtr2<CSourceCodeBlock>& block) override;
  HRESULT ShowBlock(CSourceCodeBlock& block, const SourceOrigin& origin) override;
  CComPtr2<IActiveScriptError> CreateScriptError(ITalmicError& error) override;

 private:
  HRESULT OnInstruction(SourcePosition position, bool breakpoint) override;

  // While there is a site, what the debugger is told of follows the current context.
  HRESULT AttachDebugger();
  void DetachDebugger();

  CDebuggableScriptEngineFramework m_debugger;
  BreakControl m_breaks;

  // Those of this engine's latest token run; instructions are reported to them.
  CComPtr2<CSourceCodeBlock> m_pCurrentBlock;
  CComPtr2<ITalmicCallStack> m_pCurrentCallStack;

  // Under a debugging host, the first block of each of its cookies that compiled.
  std::map<DWORD, CComPtr2<CDebuggableSourceCodeBlock>> m_debugBlocks;

  // Owns nothing; the blocks' links expire with it.
  const std::shared_ptr<CDebuggableTalmicScriptEngine> m_pSelf{this, [](void*) {}};
};

}  // namespace talmic
