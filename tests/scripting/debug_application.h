// The debugger's side for the tests: an application with its nodes, and a Process Debug Manager
// that offers it.
#pragma once

#include <activdbg.h>

#include <functional>
#include <vector>

#include "platform/com/control/connection_points.h"
#include "platform/com/out.h"

namespace talmic::test {

class DebugNode : public ComObject<IDebugApplicationNode> {
 public:
  STDMETHODIMP Attach(IDebugApplicationNode* node) override { return ReturnValue(node, &parent); }
  STDMETHODIMP SetDocumentProvider(IDebugDocumentProvider* given) override {
    return ReturnValue(given, &provider);
  }
  STDMETHODIMP Close() override { return SetDocumentProvider(nullptr); }

  STDMETHODIMP GetName(DOCUMENTNAMETYPE, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDocumentClassId(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDocument(IDebugDocument**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumChildren(IEnumDebugApplicationNodes**) override { return E_NOTIMPL; }
  STDMETHODIMP GetParent(IDebugApplicationNode**) override { return E_NOTIMPL; }
  STDMETHODIMP Detach() override { return E_NOTIMPL; }

  IDebugApplicationNode* parent = nullptr;
  CComPtr2<IDebugDocumentProvider> provider;
};

class DebugApplication : public ComObject<ConnectionPointContainer, IDebugApplication32> {
 public:
  // Tells the engines, as the application does when a debugger asks to break or resumes.
  void SetBreakFlags(APPBREAKFLAGS flags) {
    for (const auto& sink : SinksOf<IRemoteDebugApplicationEvents>(m_events)) {
      sink->OnBreakFlagChange(flags, nullptr);
    }
  }

  bool HasEngine() const { return m_pSniffer || !m_events.Connections().empty(); }

  STDMETHODIMP GetRootNode(IDebugApplicationNode** out) override { return root.CopyTo(out); }
  STDMETHODIMP CreateApplicationNode(IDebugApplicationNode** out) override {
    return nodes.emplace_back(MakeComObject<DebugNode>()).CopyTo(out);
  }
  STDMETHODIMP HandleBreakPoint(BREAKREASON reason, BREAKRESUMEACTION* action) override {
    return ReturnValue(onBreak(reason), action);
  }
  STDMETHODIMP AddStackFrameSniffer(IDebugStackFrameSniffer* sniffer, DWORD* cookie) override {
    m_pSniffer = sniffer;
    return ReturnValue(kSnifferCookie, cookie);
  }
  STDMETHODIMP RemoveStackFrameSniffer(DWORD cookie) override {
    return cookie == kSnifferCookie ? ReturnValue(nullptr, &m_pSniffer) : E_INVALIDARG;
  }

  const CComPtr2<DebugNode> root = MakeComObject<DebugNode>();
  std::vector<CComPtr2<DebugNode>> nodes;
  std::function<BREAKRESUMEACTION(BREAKREASON)> onBreak;

 private:
  static constexpr DWORD kSnifferCookie = 77;

#define UNUSED_METHOD(signature) \
  STDMETHODIMP signature override { return E_NOTIMPL; }
  UNUSED_METHOD(ResumeFromBreakPoint(IRemoteDebugApplicationThread*, BREAKRESUMEACTION,
                                     ERRORRESUMEACTION))
  UNUSED_METHOD(CauseBreak())
  UNUSED_METHOD(ConnectDebugger(IApplicationDebugger*))
  UNUSED_METHOD(DisconnectDebugger())
  UNUSED_METHOD(GetDebugger(IApplicationDebugger**))
  UNUSED_METHOD(CreateInstanceAtApplication(REFCLSID, IUnknown*, DWORD, REFIID, IUnknown**))
  UNUSED_METHOD(QueryAlive())
  UNUSED_METHOD(EnumThreads(IEnumRemoteDebugApplicationThreads**))
  UNUSED_METHOD(GetName(BSTR*))
  UNUSED_METHOD(EnumGlobalExpressionContexts(IEnumDebugExpressionContexts**))
  UNUSED_METHOD(SetName(LPCOLESTR))
  UNUSED_METHOD(StepOutComplete())
  UNUSED_METHOD(DebugOutput(LPCOLESTR))
  UNUSED_METHOD(StartDebugSession())
  UNUSED_METHOD(Close())
  UNUSED_METHOD(GetBreakFlags(APPBREAKFLAGS*, IRemoteDebugApplicationThread**))
  UNUSED_METHOD(GetCurrentThread(IDebugApplicationThread**))
  UNUSED_METHOD(CreateAsyncDebugOperation(IDebugSyncOperation*, IDebugAsyncOperation**))
  UNUSED_METHOD(QueryCurrentThreadIsDebuggerThread())
  UNUSED_METHOD(SynchronousCallInDebuggerThread(IDebugThreadCall32*, DWORD, DWORD, DWORD))
  UNUSED_METHOD(FireDebuggerEvent(REFGUID, IUnknown*))
  UNUSED_METHOD(HandleRuntimeError(IActiveScriptErrorDebug*, IActiveScriptSite*, BREAKRESUMEACTION*,
                                   ERRORRESUMEACTION*, BOOL*))
  UNUSED_METHOD(AddGlobalExpressionContextProvider(IProvideExpressionContexts*, DWORD*))
  UNUSED_METHOD(RemoveGlobalExpressionContextProvider(DWORD))
  STDMETHODIMP_(BOOL) FCanJitDebug() override { return FALSE; }
  STDMETHODIMP_(BOOL) FIsAutoJitDebugEnabled() override { return FALSE; }

  ConnectionPoint& m_events = AddConnectionPoint(__uuidof(IRemoteDebugApplicationEvents));
  CComPtr2<IDebugStackFrameSniffer> m_pSniffer;
};

// Is its own class object.
class DebugManager : public ComObject<IClassFactory, IProcessDebugManager32> {
 public:
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
    return QueryInterface(iid, out);
  }
  STDMETHODIMP GetDefaultApplication(IDebugApplication32** out) override {
    return application.CopyTo(out);
  }

  const CComPtr2<DebugApplication> application = MakeComObject<DebugApplication>();

 private:
  UNUSED_METHOD(LockServer(BOOL))
  UNUSED_METHOD(CreateApplication(IDebugApplication32**))
  UNUSED_METHOD(AddApplication(IDebugApplication32*, DWORD*))
  UNUSED_METHOD(RemoveApplication(DWORD))
  UNUSED_METHOD(CreateDebugDocumentHelper(IUnknown*, IDebugDocumentHelper32**))
#undef UNUSED_METHOD
};

}  // namespace talmic::test
