// An engine's attachment to a debug application: that of a debugging host, or else the default one
// of the Process Debug Manager. Where there is neither, debugging stays off.
#pragma once

#include <activdbg.h>

#include <optional>
#include <vector>

#include "scripting/sink_connection.h"

namespace talmic {

class CDebuggableScriptEngineFramework {
 public:
  // The application holds `engine`, as a sniffer and for its events, until it is detached.
  HRESULT AttachDebugApplication(IUnknown* site, IDebugStackFrameSniffer* engine);
  void DetachDebugApplication();

  // Null while debugging is off.
  CComPtr2<IDebugApplication32> Application() const { return m_pDebugApplication; }

  // A debugging host shows the documents of its texts itself.
  bool HasDebuggingHost() const { return static_cast<bool>(m_pDebugSite); }

  // Shows a document below the application's root. Throws std::bad_alloc.
  HRESULT AddDocumentNode(IDebugDocumentProvider* provider);

 private:
  bool FindHostApplication();
  bool FindDefaultApplication();

  CComPtr2<IDebugApplication32> m_pDebugApplication;
  CComPtr2<IActiveScriptSiteDebug32> m_pDebugSite;
  CComPtr2<IDebugApplicationNode> m_pRootNode;
  std::vector<CComPtr2<IDebugApplicationNode>> m_nodes;  // oldest first
  std::optional<DWORD> m_dwSnifferCookie;
  SinkConnection m_events;
};

}  // namespace talmic
