// The object that an Active Scripting host creates. Its states and thread rules are in
// ole_script.cpp; its named items, texts and object safety in ole_script_items.cpp.
#pragma once

#include <activscp.h>
#include <objsafe.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "scripting/critical_section.h"
#include "scripting/script_runtime.h"

namespace talmic {

// An entry of an interface map; the platform's header gives this interface no __uuidof.
struct ObjectSafetyEntry : IObjectSafety {
  static bool Answers(REFIID iid) { return iid == IID_IObjectSafety; }
};

// Belongs to its base thread: the one that made it, or that last reset it. Whatever calls the host
// or runs a script must expect the object to be closed or reset when that call returns.
class COleScript : public ComObject<IActiveScript, IActiveScriptParse32, ObjectSafetyEntry> {
 public:
  HRESULT FinalConstruct() override;

  // IActiveScript
  STDMETHODIMP SetScriptSite(IActiveScriptSite* pioss) override;
  STDMETHODIMP GetScriptSite(REFIID iid, void** ppvSiteObject) override;
  STDMETHODIMP SetScriptState(SCRIPTSTATE state) override;
  STDMETHODIMP GetScriptState(SCRIPTSTATE* state) override;
  STDMETHODIMP Close() override;
  STDMETHODIMP AddNamedItem(LPCOLESTR pcszName, DWORD flags) override;
  STDMETHODIMP AddTypeLib(REFGUID, DWORD, DWORD, DWORD) override;
  STDMETHODIMP GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch** ppdisp) override;
  STDMETHODIMP GetCurrentScriptThreadID(SCRIPTTHREADID* pstidThread) override;
  STDMETHODIMP GetScriptThreadID(DWORD dwWin32ThreadId, SCRIPTTHREADID* pstidThread) override;
  STDMETHODIMP GetScriptThreadState(SCRIPTTHREADID stidThread,
                                    SCRIPTTHREADSTATE* pstsState) override;
  STDMETHODIMP InterruptScriptThread(SCRIPTTHREADID stidThread, const EXCEPINFO*, DWORD) override;
  STDMETHODIMP Clone(IActiveScript** ppscript) override;

  // IActiveScriptParse32
  STDMETHODIMP InitNew() override;
  STDMETHODIMP AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR pstrItemName, LPCOLESTR, LPCOLESTR,
                            LPCOLESTR, DWORD, ULONG, DWORD, BSTR* pbstrName,
                            EXCEPINFO* pexcepinfo) override;
  STDMETHODIMP ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR pstrItemName, IUnknown*, LPCOLESTR,
                               DWORD sourceContext, ULONG startLine, DWORD flags,
                               VARIANT* pvarResult, EXCEPINFO* pexcepinfo) override;

  // IObjectSafety
  STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD requested) override;

  // What the runtime calls around an event's handler.
  bool AreEventsSuspended() const { return m_fEventsSuspended; }
  void OnEnterScript();
  void OnLeaveScript();

 protected:
  ~COleScript() override;

  virtual std::unique_ptr<CScriptRuntime> CreateScriptRuntime();
  CScriptRuntime& GetScriptRuntime() { return *m_pRuntime; }

 private:
  // An object of the host's that the script knows by name.
  struct NAMEDITEMDESCRIPTOR {
    std::wstring bstrName;  // compared exactly
    DWORD dwFlags;
    bool fHooked = false;  // its sinks have been made
  };

  static constexpr DWORD kNoThread = 0xFFFFFFFF;

  bool IsBaseThread() const { return GetCurrentThreadId() == m_dwBaseThread; }
  bool HasSinks() const;
  HRESULT CheckScriptThread(SCRIPTTHREADID thread) const;
  SCRIPTTHREADID ResolveThread(SCRIPTTHREADID thread) const;

  HRESULT MoveTo(SCRIPTSTATE state);
  void ChangeState(SCRIPTSTATE state);
  HRESULT Connect();
  HRESULT Disconnect();
  void Reconnect();
  void StopToInitialized();
  void UnhookEvents();
  void Reset();
  void RunGlobalCode() { m_pRuntime->RunPending(); }

  NAMEDITEMDESCRIPTOR* FindNamedItem(std::wstring_view name);
  bool IsSourceItem(LPCOLESTR name);
  // Whether code may be asked for under this name: under none, or that of a source.
  bool IsScope(LPCOLESTR name) { return !name || !*name || IsSourceItem(name); }
  CComPtr2<IDispatch> GetItemDispatch(const std::wstring& name);
  CComPtr2<ITypeInfo> GetItemClass(const std::wstring& name);
  void RegisterNamedItem(const NAMEDITEMDESCRIPTOR& item);
  void RegisterNamedItems();
  void ReAddNamedItems();
  void HookAllItems();
  void HookItemEvents(const std::wstring& name);
  void HookSourceProperties(IDispatch& object, ITypeInfo& members);

  CComPtr2<IActiveScriptSite> m_pioss;
  LCID m_lcid = LOCALE_SYSTEM_DEFAULT;
  bool m_fInitNew = false;
  bool m_fEventsSuspended = false;  // the sinks are advised, but drop what they get

  std::vector<NAMEDITEMDESCRIPTOR> m_namedItems;  // in the order added
  bool m_fGlobalItem = false;                     // an item with global members has been bound

  // Any thread may read these. The states and the nesting level change under the lock.
  CriticalSection m_cs;
  std::atomic<DWORD> m_dwBaseThread = GetCurrentThreadId();  // kNoThread once closed
  std::atomic<SCRIPTSTATE> m_ssState = SCRIPTSTATE_UNINITIALIZED;
  std::atomic<SCRIPTTHREADSTATE> m_stsThreadState = SCRIPTTHREADSTATE_NOTINSCRIPT;
  ULONG m_cScriptNestingLevel = 0;

  std::unique_ptr<CScriptRuntime> m_pRuntime;
};

}  // namespace talmic
