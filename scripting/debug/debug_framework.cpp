// Finding the debug application, registering with it, and undoing both.

#include "scripting/debug/debug_framework.h"

namespace talmic {

HRESULT CDebuggableScriptEngineFramework::AttachDebugApplication(IUnknown* site,
                                                                 IDebugStackFrameSniffer* engine) {
  m_pDebugSite = QueryAs<IActiveScriptSiteDebug32>(site);
  if (!(m_pDebugSite ? FindHostApplication() : FindDefaultApplication())) {
    m_pDebugApplication.Reset();
    m_pRootNode.Reset();
    return S_OK;
  }

  DWORD cookie;
  if (const HRESULT hr = m_pDebugApplication->AddStackFrameSniffer(engine, &cookie); FAILED(hr)) {
    return hr;
  }
  m_dwSnifferCookie = cookie;
  return m_events.Advise(m_pDebugApplication.Get(), __uuidof(IRemoteDebugApplicationEvents),
                         engine);
}

bool CDebuggableScriptEngineFramework::FindHostApplication() {
  return SUCCEEDED(m_pDebugSite->GetApplication(m_pDebugApplication.Put())) &&
         m_pDebugApplication && SUCCEEDED(m_pDebugSite->GetRootApplicationNode(m_pRootNode.Put()));
}

bool CDebuggableScriptEngineFramework::FindDefaultApplication() {
  CComPtr2<IProcessDebugManager32> manager;
  return SUCCEEDED(CoCreateInstance(CLSID_ProcessDebugManager, nullptr, CLSCTX_ALL,
                                    __uuidof(IProcessDebugManager32), manager.PutVoid())) &&
         SUCCEEDED(manager->GetDefaultApplication(m_pDebugApplication.Put())) &&
         m_pDebugApplication && SUCCEEDED(m_pDebugApplication->GetRootNode(m_pRootNode.Put()));
}

void CDebuggableScriptEngineFramework::DetachDebugApplication() {
  m_events.Unadvise();
  if (const auto cookie = std::exchange(m_dwSnifferCookie, std::nullopt)) {
    m_pDebugApplication->RemoveStackFrameSniffer(*cookie);
  }
  for (const CComPtr2<IDebugApplicationNode>& node : std::exchange(m_nodes, {})) node->Close();
  m_pDebugApplication.Reset();
  m_pDebugSite.Reset();
  m_pRootNode.Reset();
}

HRESULT CDebuggableScriptEngineFramework::AddDocumentNode(IDebugDocumentProvider* provider) {
  CComPtr2<IDebugApplicationNode> node;
  if (const HRESULT hr = m_pDebugApplication->CreateApplicationNode(node.Put()); FAILED(hr)) {
    return hr;
  }
  m_nodes.push_back(node);
  if (const HRESULT hr = node->Attach(m_pRootNode.Get()); FAILED(hr)) return hr;
  return node->SetDocumentProvider(provider);
}

}  // namespace talmic
