// Turns the events of one object into calls of the script's procedures named Object_Event.
#pragma once

#include <map>
#include <string>

#include "platform/com/object.h"
#include "scripting/script_engine.h"
#include "scripting/sink_connection.h"

namespace talmic {

class CScriptRuntime;

class CEventSink : public ComObject<IDispatch> {
 public:
  CEventSink(std::wstring objectName, CScriptRuntime& runtime, IDispatch* object)
      : m_bstrObjectName(std::move(objectName)), m_pdispObject(object), m_pRuntime(&runtime) {}

  // Learns the events of the class's default source interface. Throws std::bad_alloc.
  HRESULT BindEvents(ITypeInfo& coclass);

  HRESULT Advise();
  void Unadvise() { m_connection.Unadvise(); }

  // Leaves the runtime for good. A source that still holds the sink then calls it in vain.
  void Disconnect();

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO*, UINT*) override;

 protected:
  IUnknown* FindInterface(REFIID iid) override;

 private:
  enum HandlerType { HANDLER_UNKNOWN, HANDLER_NONE, HANDLER_FOUND };

  // An event, and what the one search for its handler found.
  struct EVENTDESCRIPTOR {
    std::wstring name;
    HandlerType handler_type = HANDLER_UNKNOWN;
    EntryHandle entry = 0;
  };

  void ResolveHandler(EVENTDESCRIPTOR& event);

  const std::wstring m_bstrObjectName;
  const CComPtr2<IDispatch> m_pdispObject;
  CScriptRuntime* m_pRuntime;  // null once disconnected
  SinkConnection m_connection;

  IID m_iid{};           // the source interface
  bool m_fDual = false;  // it has slots beyond those of IDispatch
  std::map<DISPID, EVENTDESCRIPTOR> m_events;
};

}  // namespace talmic
