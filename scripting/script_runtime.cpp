// The runtime's life, its forwarding to the engine, and its event sinks.

#include "scripting/script_runtime.h"

#include <mutex>
#include <utility>

#include "platform/guard.h"
#include "platform/scope.h"
#include "scripting/class_info.h"
#include "scripting/ole_script.h"
#include "scripting/talmic_script_engine.h"

namespace talmic {

// Holds the engine for the time of the call, during which the host may close it.
template <typename Operation, typename... Args>
HRESULT CScriptRuntime::Forward(Operation operation, Args&&... args) {
  const auto engine = m_pEngine;
  return engine ? (engine.Get()->*operation)(args...) : E_UNEXPECTED;
}

HRESULT CScriptRuntime::CreateScriptEngine(IScriptEngine** out) {
  return CreateTalmicScriptEngine(out);
}

HRESULT CScriptRuntime::Init() {
  CComPtr2<IScriptEngine> engine;
  const HRESULT hr = CreateScriptEngine(engine.Put());
  SetEngine(std::move(engine));
  return hr;
}

HRESULT CScriptRuntime::InitFrom(const CScriptRuntime& source) {
  if (!source.m_pEngine) return S_OK;
  CComPtr2<IScriptEngine> engine;
  const HRESULT hr = source.m_pEngine->Clone(engine.Put());
  SetEngine(std::move(engine));
  return hr;
}

// The engine that was there goes outside the lock: its last release may call anywhere.
CComPtr2<IScriptEngine> CScriptRuntime::SetEngine(CComPtr2<IScriptEngine> engine) {
  const std::lock_guard lock(m_engineLock);
  std::swap(m_pEngine, engine);
  return engine;
}

HRESULT CScriptRuntime::Reset() {
  DisconnectAll();
  ClearInterrupt();
  return m_pEngine ? Forward(&IScriptEngine::Reset) : S_OK;
}

void CScriptRuntime::Close() {
  DisconnectAll();
  const auto engine = SetEngine(nullptr);
  if (!engine) return;
  // A debugger holds the engine until the site goes, and a running script for longer still.
  engine->SetSite(nullptr);
  Guarded([&] { return engine->Reset(); });
}

HRESULT CScriptRuntime::SetScriptSite(IActiveScriptSite* site) {
  return Forward(&IScriptEngine::SetSite, site);
}

HRESULT CScriptRuntime::AddNamedItem(const std::wstring& name, IDispatch* object) {
  return Forward(&IScriptEngine::AddNamedObject, name, object);
}

HRESULT CScriptRuntime::SetDefaultDispatch(IDispatch* object) {
  return Forward(&IScriptEngine::SetDefaultDispatch, object);
}

HRESULT CScriptRuntime::GetScriptDispatch(IDispatch** out) {
  return Forward(&IScriptEngine::GetScriptDispatch, out);
}

HRESULT CScriptRuntime::RunPending() { return Forward(&IScriptEngine::RunAll); }

HRESULT CScriptRuntime::ParseScriptText(std::wstring_view code, const SourceOrigin& origin,
                                        bool immediate, DWORD flags) {
  const bool isExpression = flags & SCRIPTTEXT_ISEXPRESSION;
  if (isExpression && (flags & SCRIPTTEXT_ISPERSISTENT)) return E_INVALIDARG;
  if (IsInterrupted()) return E_FAIL;
  if (isExpression) return E_NOTIMPL;

  if (immediate) RunPending();
  return Forward(&IScriptEngine::AddScriptText, code, origin, immediate);
}

// The engine is not held: its count belongs to the base thread.
bool CScriptRuntime::Interrupt(HRESULT reason, bool inScript) {
  const std::lock_guard lock(m_engineLock);
  const bool stopping = m_pEngine && m_pEngine->Interrupt(reason) == S_OK;
  if (!stopping && !inScript) return false;
  ++m_cInterrupts;
  return true;
}

void CScriptRuntime::ConnectItemEvents(const std::wstring& name, IDispatch* object,
                                       ITypeInfo* ptinfo) {
  std::optional<ClassList> classes = GetMultipleClasses(object);
  if (!classes) classes = ClassList{ptinfo ? ptinfo : GetProvidedClass(object)};
  if (!m_pEngine) return;  // the host has closed it meanwhile

  for (const CComPtr2<ITypeInfo>& coclass : *classes) {
    if (!coclass) continue;
    const auto sink = MakeComObject<CEventSink>(name, *this, object);
    if (SUCCEEDED(sink->BindEvents(*coclass))) m_handlers.push_back(sink);
  }
}

// A source may fire as it is advised, and its handler may have the list dropped: these loops go by
// index and hold the sink.
HRESULT CScriptRuntime::AdviseAll() {
  for (size_t index = 0; index < m_handlers.size(); ++index) {
    if (const HRESULT hr = CComPtr2(m_handlers[index])->Advise(); FAILED(hr)) {
      UnadviseAll();
      return hr;
    }
  }
  return S_OK;
}

void CScriptRuntime::UnadviseAll() {
  for (size_t index = 0; index < m_handlers.size(); ++index) {
    CComPtr2(m_handlers[index])->Unadvise();
  }
  ClearInterrupt();
}

void CScriptRuntime::DisconnectAll() {
  for (const CComPtr2<CEventSink>& sink : std::exchange(m_handlers, {})) sink->Disconnect();
}

bool CScriptRuntime::AreEventsSuspended() const { return m_pOwner->AreEventsSuspended(); }

HRESULT CScriptRuntime::GetEntry(const std::wstring& name, EntryHandle& entry) {
  return Forward(&IScriptEngine::GetEntry, name, entry);
}

HRESULT CScriptRuntime::CallHandler(EntryHandle entry, VARIANT* result,
                                    std::span<VARIANT> arguments) {
  const CComPtr2<COleScript> owner = m_pOwner;  // the handler may drop the host's last reference
  owner->OnEnterScript();
  const OnExit leave([&] { owner->OnLeaveScript(); });
  return IsInterrupted() ? E_FAIL : Forward(&IScriptEngine::Call, entry, result, arguments);
}

}  // namespace talmic
