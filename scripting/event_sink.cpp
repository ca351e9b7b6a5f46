// Binding a source interface, and delivering its events.

#include "scripting/event_sink.h"

#include "platform/com/out.h"
#include "platform/com/type_info.h"
#include "platform/guard.h"
#include "scripting/class_info.h"
#include "scripting/script_runtime.h"

namespace talmic {

HRESULT CEventSink::BindEvents(ITypeInfo& coclass) {
  CComPtr2<ITypeInfo> source;
  if (const HRESULT hr = FindDefaultSourceInterface(coclass, source); FAILED(hr)) return hr;
  const TypeAttr attributes(source.Get());
  if (FAILED(attributes.Status())) return attributes.Status();
  if (attributes->typekind != TKIND_DISPATCH || attributes->cFuncs == 0) return E_NOINTERFACE;
  m_iid = attributes->guid;
  m_fDual = attributes->wTypeFlags & TYPEFLAG_FDUAL;

  for (UINT index = 0; index < attributes->cFuncs; ++index) {
    const FuncDesc function(source.Get(), index);
    if (FAILED(function.Status())) return function.Status();
    EVENTDESCRIPTOR event;
    if (const HRESULT hr = GetMemberName(*source, function->memid, event.name); FAILED(hr)) {
      return hr;
    }
    m_events.try_emplace(function->memid, std::move(event));
  }
  return S_OK;
}

// Connection points ask for their own interface. A dual one must be refused: its source might call
// slots that this object does not have.
IUnknown* CEventSink::FindInterface(REFIID iid) {
  return iid == m_iid && !m_fDual ? this : ComObject::FindInterface(iid);
}

// A source may fire as it is advised, and the handler may have the sink disconnected before there
// is a connection to break.
HRESULT CEventSink::Advise() {
  const HRESULT hr = m_connection.Advise(m_pdispObject.Get(), m_iid, this);
  if (!m_pRuntime) Unadvise();
  return hr;
}

void CEventSink::Disconnect() {
  m_pRuntime = nullptr;
  Unadvise();
}

STDMETHODIMP CEventSink::GetTypeInfoCount(UINT* count) { return ReturnValue(0, count); }

STDMETHODIMP CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  ReturnIfWanted(nullptr, out);
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP CEventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                VARIANT* pVarResult, EXCEPINFO*, UINT*) {
  if (!m_pRuntime || m_pRuntime->AreEventsSuspended()) {
    if (pVarResult) VariantInit(pVarResult);
    return S_OK;
  }
  const auto found = m_events.find(dispIdMember);
  if (found == m_events.end()) return DISP_E_MEMBERNOTFOUND;

  return Guarded([&] {
    EVENTDESCRIPTOR& event = found->second;
    if (event.handler_type == HANDLER_UNKNOWN) ResolveHandler(event);
    if (event.handler_type == HANDLER_NONE) return DISP_E_MEMBERNOTFOUND;
    std::span<VARIANT> arguments;
    if (pDispParams) arguments = {pDispParams->rgvarg, pDispParams->cArgs};
    return m_pRuntime->CallHandler(event.entry, pVarResult, arguments);
  });
}

void CEventSink::ResolveHandler(EVENTDESCRIPTOR& event) {
  const HRESULT hr = m_pRuntime->GetEntry(m_bstrObjectName + L'_' + event.name, event.entry);
  event.handler_type = SUCCEEDED(hr) ? HANDLER_FOUND : HANDLER_NONE;
}

}  // namespace talmic
