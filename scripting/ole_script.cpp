// The Active Scripting object's site, states, threads and clones.

#include "scripting/ole_script.h"

#include <mutex>

#include "platform/com/out.h"
#include "platform/guard.h"

namespace talmic {

HRESULT COleScript::FinalConstruct() {
  m_pRuntime = CreateScriptRuntime();
  return S_OK;
}

std::unique_ptr<CScriptRuntime> COleScript::CreateScriptRuntime() {
  return std::make_unique<CScriptRuntime>(*this);
}

COleScript::~COleScript() {
  if (m_pRuntime) COleScript::Close();
}

STDMETHODIMP COleScript::SetScriptSite(IActiveScriptSite* pioss) {
  if (!pioss) return E_POINTER;
  if (!IsBaseThread() || m_pioss) return E_UNEXPECTED;
  m_pioss = pioss;
  if (FAILED(pioss->GetLCID(&m_lcid))) m_lcid = GetUserDefaultLCID();

  return Guarded([&] {
    ReAddNamedItems();
    if (!m_fInitNew) return S_OK;
    if (const HRESULT hr = m_pRuntime->SetScriptSite(pioss); FAILED(hr)) return hr;
    ChangeState(SCRIPTSTATE_INITIALIZED);
    return S_OK;
  });
}

STDMETHODIMP COleScript::InitNew() {
  if (!IsBaseThread() || m_fInitNew) return E_UNEXPECTED;
  return Guarded([&] {
    if (const HRESULT hr = m_pRuntime->Init(); FAILED(hr)) return hr;
    m_fInitNew = true;
    if (!m_pioss) return S_OK;
    RegisterNamedItems();
    m_pRuntime->SetScriptSite(m_pioss.Get());
    ChangeState(SCRIPTSTATE_INITIALIZED);
    return S_OK;
  });
}

STDMETHODIMP COleScript::GetScriptSite(REFIID iid, void** ppvSiteObject) {
  if (!ppvSiteObject) return E_POINTER;
  *ppvSiteObject = nullptr;
  if (!IsBaseThread()) return E_UNEXPECTED;
  return m_pioss ? m_pioss->QueryInterface(iid, ppvSiteObject) : S_FALSE;
}

// ---- States -------------------------------------------------------------------------------------

STDMETHODIMP COleScript::GetScriptState(SCRIPTSTATE* state) {
  return ReturnValue(m_ssState, state);
}

STDMETHODIMP COleScript::SetScriptState(SCRIPTSTATE state) {
  if (state == m_ssState) return S_OK;
  if (m_ssState == SCRIPTSTATE_CLOSED) return E_INVALIDARG;
  const CComPtr2<COleScript> self = this;  // the script may drop the host's last reference
  return Guarded([&] { return MoveTo(state); });
}

// An error in the global code has gone to the site, and does not keep the state from changing.
HRESULT COleScript::MoveTo(SCRIPTSTATE state) {
  const SCRIPTSTATE from = m_ssState;
  switch (state) {
    case SCRIPTSTATE_INITIALIZED:
      StopToInitialized();
      if (from != SCRIPTSTATE_UNINITIALIZED) Reset();
      ChangeState(state);
      return S_OK;

    case SCRIPTSTATE_STARTED:
      if (HasSinks()) {
        StopToInitialized();
        Reset();
      }
      // The script runs on the base thread, which only a reset moves.
      if (!IsBaseThread()) return E_UNEXPECTED;
      RunGlobalCode();
      ChangeState(state);
      return S_OK;

    case SCRIPTSTATE_CONNECTED:
      if (!IsBaseThread()) return E_UNEXPECTED;
      if (from == SCRIPTSTATE_DISCONNECTED) {
        Reconnect();
        return S_OK;
      }
      if (from != SCRIPTSTATE_STARTED) RunGlobalCode();
      return Connect();

    case SCRIPTSTATE_DISCONNECTED:
      return Disconnect();

    case SCRIPTSTATE_CLOSED:
      return Close();

    default:
      return E_INVALIDARG;
  }
}

// Nothing reopens the object, not even the rest of a change during which it was closed.
void COleScript::ChangeState(SCRIPTSTATE state) {
  const std::lock_guard lock(m_cs);
  if (m_ssState == SCRIPTSTATE_CLOSED) return;
  m_ssState = state;
  if (const auto site = m_pioss) site->OnStateChange(state);
}

bool COleScript::HasSinks() const {
  return m_ssState == SCRIPTSTATE_CONNECTED || m_ssState == SCRIPTSTATE_DISCONNECTED;
}

HRESULT COleScript::Connect() {
  const bool canConnect = m_ssState == SCRIPTSTATE_INITIALIZED || m_ssState == SCRIPTSTATE_STARTED;
  if (!IsBaseThread() || !canConnect) return E_UNEXPECTED;
  HookAllItems();
  m_pRuntime->AdviseAll();
  ChangeState(SCRIPTSTATE_CONNECTED);
  return S_OK;
}

HRESULT COleScript::Disconnect() {
  if (!IsBaseThread() || m_ssState != SCRIPTSTATE_CONNECTED) return E_UNEXPECTED;
  m_fEventsSuspended = true;
  ChangeState(SCRIPTSTATE_DISCONNECTED);
  return S_OK;
}

void COleScript::Reconnect() {
  if (!IsBaseThread()) return;
  if (!std::exchange(m_fEventsSuspended, false)) m_pRuntime->AdviseAll();
  ChangeState(SCRIPTSTATE_CONNECTED);
}

void COleScript::StopToInitialized() {
  if (!IsBaseThread() || !HasSinks()) return;
  UnhookEvents();
  ChangeState(SCRIPTSTATE_INITIALIZED);
}

void COleScript::UnhookEvents() {
  m_pRuntime->UnadviseAll();
  m_fEventsSuspended = false;
  ChangeState(SCRIPTSTATE_DISCONNECTED);
}

// This is also how a host moves the object to another thread.
void COleScript::Reset() {
  if (m_ssState == SCRIPTSTATE_CLOSED || FAILED(m_pRuntime->Reset())) return;
  m_fEventsSuspended = false;
  m_dwBaseThread = GetCurrentThreadId();
  ReAddNamedItems();
}

STDMETHODIMP COleScript::Close() {
  if (m_ssState == SCRIPTSTATE_CLOSED) return S_OK;
  const CComPtr2<COleScript> self = this;  // the site may drop the host's last reference
  StopToInitialized();
  {
    // No other thread may interrupt the engine while it goes.
    const std::lock_guard lock(m_cs);
    m_stsThreadState = SCRIPTTHREADSTATE_NOTINSCRIPT;
  }
  m_pRuntime->Close();
  ChangeState(SCRIPTSTATE_CLOSED);
  m_namedItems.clear();
  m_pioss.Reset();
  m_dwBaseThread = kNoThread;
  return S_OK;
}

STDMETHODIMP COleScript::Clone(IActiveScript** ppscript) {
  if (!ppscript) return E_POINTER;
  *ppscript = nullptr;
  if (m_dwBaseThread == kNoThread) return E_UNEXPECTED;

  return Guarded([&] {
    const auto clone = MakeComObject<COleScript>();
    if (const HRESULT hr = clone->FinalConstruct(); FAILED(hr)) return hr;
    clone->m_fInitNew = m_fInitNew;
    for (const NAMEDITEMDESCRIPTOR& item : m_namedItems) {
      if (item.dwFlags & SCRIPTITEM_ISPERSISTENT) {
        clone->m_namedItems.push_back({item.bstrName, item.dwFlags});
      }
    }
    if (const HRESULT hr = clone->m_pRuntime->InitFrom(*m_pRuntime); FAILED(hr)) return hr;
    return clone.CopyTo(ppscript);
  });
}

// ---- Threads ------------------------------------------------------------------------------------

void COleScript::OnEnterScript() {
  if (!IsBaseThread()) return;
  {
    const std::lock_guard lock(m_cs);
    ++m_cScriptNestingLevel;
    m_stsThreadState = SCRIPTTHREADSTATE_RUNNING;
  }
  if (const auto site = m_pioss) site->OnEnterScript();
}

void COleScript::OnLeaveScript() {
  if (!IsBaseThread()) return;
  if (const auto site = m_pioss) site->OnLeaveScript();
  const std::lock_guard lock(m_cs);
  if (--m_cScriptNestingLevel == 0) m_stsThreadState = SCRIPTTHREADSTATE_NOTINSCRIPT;
}

SCRIPTTHREADID COleScript::ResolveThread(SCRIPTTHREADID thread) const {
  if (thread == SCRIPTTHREADID_CURRENT) return GetCurrentThreadId();
  return thread == SCRIPTTHREADID_BASE ? m_dwBaseThread.load() : thread;
}

// The base thread is the only script thread, and its identifier is that of Windows.
HRESULT COleScript::CheckScriptThread(SCRIPTTHREADID thread) const {
  const DWORD base = m_dwBaseThread;
  if (base == kNoThread) return E_UNEXPECTED;
  return thread == base ? S_OK : E_INVALIDARG;
}

STDMETHODIMP COleScript::GetCurrentScriptThreadID(SCRIPTTHREADID* pstidThread) {
  const HRESULT hr = GetScriptThreadID(GetCurrentThreadId(), pstidThread);
  return hr == E_INVALIDARG ? E_UNEXPECTED : hr;
}

STDMETHODIMP COleScript::GetScriptThreadID(DWORD dwWin32ThreadId, SCRIPTTHREADID* pstidThread) {
  if (!pstidThread) return E_POINTER;
  const HRESULT hr = CheckScriptThread(dwWin32ThreadId);
  *pstidThread = SUCCEEDED(hr) ? dwWin32ThreadId : kNoThread;
  return hr;
}

STDMETHODIMP COleScript::GetScriptThreadState(SCRIPTTHREADID stidThread,
                                              SCRIPTTHREADSTATE* pstsState) {
  if (!pstsState) return E_POINTER;
  const HRESULT hr = CheckScriptThread(ResolveThread(stidThread));
  *pstsState = SUCCEEDED(hr) ? m_stsThreadState.load() : SCRIPTTHREADSTATE_NOTINSCRIPT;
  return hr;
}

// The script's run ends at its next poll, and what ran it (an event's source, ParseScriptText)
// gets the error code of the information given, or E_ABORT; the site hears nothing of it. Neither
// the debugger nor the script's own error handling is offered the interruption.
STDMETHODIMP COleScript::InterruptScriptThread(SCRIPTTHREADID stidThread,
                                               const EXCEPINFO* pexcepinfo, DWORD) {
  if (stidThread == SCRIPTTHREADID_ALL) stidThread = SCRIPTTHREADID_BASE;
  if (const HRESULT hr = CheckScriptThread(ResolveThread(stidThread)); FAILED(hr)) return hr;
  const HRESULT reason = pexcepinfo && FAILED(pexcepinfo->scode) ? pexcepinfo->scode : E_ABORT;
  const std::lock_guard lock(m_cs);
  const bool inHandler = m_stsThreadState == SCRIPTTHREADSTATE_RUNNING;
  return m_pRuntime->Interrupt(reason, inHandler) ? S_OK : E_INVALIDARG;
}

}  // namespace talmic
