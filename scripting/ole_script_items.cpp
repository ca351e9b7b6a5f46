// The Active Scripting object's named items and their events, its texts, and its object safety.

#include <algorithm>

#include "platform/com/out.h"
#include "platform/com/type_info.h"
#include "platform/guard.h"
#include "platform/variant.h"
#include "scripting/class_info.h"
#include "scripting/ole_script.h"

namespace talmic {
namespace {

bool IsObjectProperty(const FUNCDESC& function) {
  const TYPEDESC& result = function.elemdescFunc.tdesc;
  return !(function.wFuncFlags & FUNCFLAG_FRESTRICTED) && function.funckind == FUNC_DISPATCH &&
         function.invkind == INVOKE_PROPERTYGET && result.vt == VT_PTR &&
         result.lptdesc->vt == VT_USERDEFINED;
}

// Null unless the property can be read and holds an object.
CComPtr2<IDispatch> ReadObjectProperty(IDispatch& object, DISPID property, LCID lcid) {
  DISPPARAMS none{};
  OwnedVariant value;
  const HRESULT hr = object.Invoke(property, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value,
                                   nullptr, nullptr);
  return SUCCEEDED(hr) && value.vt == VT_DISPATCH ? value.pdispVal : nullptr;
}

bool HasSafetyOptions(REFIID iid) {
  return iid == __uuidof(IPersist) || iid == __uuidof(IPersistStream) ||
         iid == __uuidof(IPersistStreamInit) || iid == __uuidof(IActiveScript) ||
         iid == __uuidof(IActiveScriptParse32);
}

}  // namespace

// ---- Named items --------------------------------------------------------------------------------

STDMETHODIMP COleScript::AddNamedItem(LPCOLESTR pcszName, DWORD flags) {
  if (!pcszName) return E_POINTER;
  if (!IsBaseThread()) return E_UNEXPECTED;
  if (const NAMEDITEMDESCRIPTOR* known = FindNamedItem(pcszName)) {
    return known->dwFlags == flags ? S_OK : E_INVALIDARG;
  }
  return Guarded([&] {
    const NAMEDITEMDESCRIPTOR item{pcszName, flags};
    m_namedItems.push_back(item);
    RegisterNamedItem(item);
    return S_OK;
  });
}

STDMETHODIMP COleScript::AddTypeLib(REFGUID, DWORD, DWORD, DWORD) {
  return IsBaseThread() ? S_OK : E_UNEXPECTED;
}

COleScript::NAMEDITEMDESCRIPTOR* COleScript::FindNamedItem(std::wstring_view name) {
  const auto found = std::ranges::find(m_namedItems, name, &NAMEDITEMDESCRIPTOR::bstrName);
  return found == m_namedItems.end() ? nullptr : &*found;
}

bool COleScript::IsSourceItem(LPCOLESTR name) {
  const NAMEDITEMDESCRIPTOR* item = name ? FindNamedItem(name) : nullptr;
  return item && (item->dwFlags & SCRIPTITEM_ISSOURCE);
}

// Null when there is no site, or it has no such object.
CComPtr2<IDispatch> COleScript::GetItemDispatch(const std::wstring& name) {
  const auto site = m_pioss;
  CComPtr2<IUnknown> object;
  if (!site ||
      FAILED(site->GetItemInfo(name.c_str(), SCRIPTINFO_IUNKNOWN, object.Put(), nullptr))) {
    return {};
  }
  return QueryAs<IDispatch>(object.Get());
}

// Each item replaces the script's one default object; but of those with global members only the
// first does. An item that cannot be bound now is tried again at the next reset.
void COleScript::RegisterNamedItem(const NAMEDITEMDESCRIPTOR& item) {
  if (!m_fInitNew) return;
  const auto object = GetItemDispatch(item.bstrName);
  if (!object) return;
  if (item.dwFlags & SCRIPTITEM_ISVISIBLE) m_pRuntime->AddNamedItem(item.bstrName, object.Get());
  if ((item.dwFlags & SCRIPTITEM_GLOBALMEMBERS) && std::exchange(m_fGlobalItem, true)) return;
  m_pRuntime->SetDefaultDispatch(object.Get());
}

// Walks a copy of the list, which the site may change when it is asked for an object.
void COleScript::RegisterNamedItems() {
  for (const NAMEDITEMDESCRIPTOR& item : std::vector(m_namedItems)) RegisterNamedItem(item);
}

// For a context that holds none of the items yet.
void COleScript::ReAddNamedItems() {
  m_fGlobalItem = false;
  std::erase_if(m_namedItems, [](const NAMEDITEMDESCRIPTOR& item) { return item.dwFlags == 0; });
  for (NAMEDITEMDESCRIPTOR& item : m_namedItems) item.fHooked = false;
  RegisterNamedItems();
}

// ---- Their events -------------------------------------------------------------------------------

// Goes by index, because the site may change the list when it is asked for an object.
void COleScript::HookAllItems() {
  for (size_t index = 0; index < m_namedItems.size(); ++index) {
    NAMEDITEMDESCRIPTOR& item = m_namedItems[index];
    if (std::exchange(item.fHooked, true) || !(item.dwFlags & SCRIPTITEM_ISSOURCE)) continue;
    HookItemEvents(std::wstring(item.bstrName));
  }
}

// The site knows an item's class, unless the object says that it has several.
void COleScript::HookItemEvents(const std::wstring& name) {
  const auto object = GetItemDispatch(name);
  if (!object) return;
  ClassList classes = GetMultipleClasses(object.Get()).value_or(ClassList());
  if (classes.empty()) {
    classes = {GetItemClass(name)};
    if (!classes.front()) return;
  }
  m_pRuntime->ConnectItemEvents(name, object.Get(), classes.front().Get());

  for (const CComPtr2<ITypeInfo>& coclass : classes) {
    CComPtr2<ITypeInfo> members;
    if (!coclass || FAILED(GetDefaultInterfaceTypeInfo(*coclass, members))) return;
    HookSourceProperties(*object, *members);
  }
}

// Null when there is no site, or it does not know.
CComPtr2<ITypeInfo> COleScript::GetItemClass(const std::wstring& name) {
  CComPtr2<ITypeInfo> coclass;
  if (const auto site = m_pioss) {
    site->GetItemInfo(name.c_str(), SCRIPTINFO_ITYPEINFO, nullptr, coclass.Put());
  }
  return coclass;
}

// The events of a sub-object go by the name of its property, not by that of the item.
void COleScript::HookSourceProperties(IDispatch& object, ITypeInfo& members) {
  for (UINT index = 0;; ++index) {
    const FuncDesc function(&members, index);
    if (FAILED(function.Status())) return;
    std::wstring name;
    if (!IsObjectProperty(*function) || FAILED(GetMemberName(members, function->memid, name))) {
      continue;
    }
    const auto subObject = ReadObjectProperty(object, function->memid, m_lcid);
    if (subObject && (function->wFuncFlags & FUNCFLAG_FSOURCE)) {
      m_pRuntime->ConnectItemEvents(name, subObject.Get(), nullptr);
    }
  }
}

// ---- Texts --------------------------------------------------------------------------------------

STDMETHODIMP COleScript::ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR pstrItemName, IUnknown*,
                                         LPCOLESTR, DWORD sourceContext, ULONG startLine,
                                         DWORD flags, VARIANT* pvarResult, EXCEPINFO* pexcepinfo) {
  if (!IsBaseThread()) return E_UNEXPECTED;
  if (!IsScope(pstrItemName)) return E_INVALIDARG;
  if (pvarResult) VariantInit(pvarResult);
  ReturnIfWanted({}, pexcepinfo);

  const bool immediate = pvarResult || m_ssState == SCRIPTSTATE_STARTED || HasSinks();
  const CComPtr2<COleScript> self = this;  // the script may drop the host's last reference
  return Guarded([&] {
    return m_pRuntime->ParseScriptText(pstrCode ? pstrCode : L"", {sourceContext, startLine},
                                       immediate, flags);
  });
}

// A context takes one text, so handlers must be procedures of the script itself.
STDMETHODIMP COleScript::AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR pstrItemName, LPCOLESTR,
                                      LPCOLESTR, LPCOLESTR, DWORD, ULONG, DWORD, BSTR* pbstrName,
                                      EXCEPINFO* pexcepinfo) {
  if (!IsBaseThread()) return E_UNEXPECTED;
  ReturnIfWanted({}, pexcepinfo);
  ReturnIfWanted(nullptr, pbstrName);
  return IsSourceItem(pstrItemName) ? E_NOTIMPL : E_INVALIDARG;
}

// Every item gets the script's one dispatch object.
STDMETHODIMP COleScript::GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch** ppdisp) {
  if (!ppdisp) return E_POINTER;
  *ppdisp = nullptr;
  if (!IsBaseThread()) return E_UNEXPECTED;
  return IsScope(pstrItemName) ? m_pRuntime->GetScriptDispatch(ppdisp) : E_INVALIDARG;
}

// ---- Object safety ------------------------------------------------------------------------------
//
// Every script has Shell, Declare and files, so there is no option that the engine could honour.

STDMETHODIMP COleScript::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  *supported = *enabled = 0;
  return HasSafetyOptions(iid) ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP COleScript::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD requested) {
  if ((mask & requested) == 0) return S_OK;
  return HasSafetyOptions(iid) ? E_FAIL : E_NOINTERFACE;
}

}  // namespace talmic
