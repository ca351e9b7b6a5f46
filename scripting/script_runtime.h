// Stands between the Active Scripting object and its engine: owns the engine and the event sinks,
// and counts interrupts.
#pragma once

#include <atomic>
#include <vector>

#include "scripting/critical_section.h"
#include "scripting/event_sink.h"
#include "scripting/script_engine.h"

namespace talmic {

class COleScript;

// There is no engine before Init and after Close; what needs one then answers E_UNEXPECTED. Any
// operation may throw std::bad_alloc.
class CScriptRuntime {
 public:
  explicit CScriptRuntime(COleScript& owner) : m_pOwner(&owner) {}
  CScriptRuntime(const CScriptRuntime&) = delete;
  virtual ~CScriptRuntime() { Close(); }

  HRESULT Init();
  HRESULT InitFrom(const CScriptRuntime& source);
  HRESULT Reset();
  void Close();

  HRESULT SetScriptSite(IActiveScriptSite* site);
  HRESULT AddNamedItem(const std::wstring& name, IDispatch* object);
  HRESULT SetDefaultDispatch(IDispatch* object);
  HRESULT GetScriptDispatch(IDispatch** out);

  // An immediate text runs at once, after those that are queued; any other is queued.
  HRESULT ParseScriptText(std::wstring_view code, const SourceOrigin& origin, bool immediate,
                          DWORD flags);
  HRESULT RunPending();

  // Ends the engine's run, if one is under way, with `reason`, and refuses new texts and events
  // until the sinks are unadvised or the runtime is reset. May come from any thread. With
  // `inScript` it refuses them even when no run is under way. Answers whether it did either.
  bool Interrupt(HRESULT reason, bool inScript);

  // Makes a sink, not yet advised, for each of the object's classes that has events. `ptinfo`,
  // which may be null, is the class of an object that does not say it has several.
  void ConnectItemEvents(const std::wstring& name, IDispatch* object, ITypeInfo* ptinfo);

  // Advises every sink or none.
  HRESULT AdviseAll();
  void UnadviseAll();

  // What the sinks call.
  bool AreEventsSuspended() const;
  HRESULT GetEntry(const std::wstring& name, EntryHandle& entry);
  HRESULT CallHandler(EntryHandle entry, VARIANT* result, std::span<VARIANT> arguments);

 protected:
  virtual HRESULT CreateScriptEngine(IScriptEngine** out);

  CComPtr2<IScriptEngine> m_pEngine;

 private:
  template <typename Operation, typename... Args>
  HRESULT Forward(Operation operation, Args&&... args);

  CComPtr2<IScriptEngine> SetEngine(CComPtr2<IScriptEngine> engine);
  void ClearInterrupt() { m_cInterrupts = 0; }
  bool IsInterrupted() const { return m_cInterrupts > 0; }
  void DisconnectAll();

  COleScript* const m_pOwner;
  std::atomic<int> m_cInterrupts = 0;
  CriticalSection m_engineLock;  // keeps the engine that another thread interrupts meanwhile
  std::vector<CComPtr2<CEventSink>> m_handlers;  // in the order made
};

}  // namespace talmic
