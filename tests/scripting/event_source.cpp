/*
 * Raises events for the scripting tests through real connection points. The constructor reads each
 * class and its event interface from a type library and adds one connection point per class; a
 * client finds the classes through the type info methods and attaches its sinks by way of
 * FindConnectionPoint. Fire then resolves an event name per class and calls the sinks on that
 * class's point.
 */
#include "tests/scripting/event_source.h"

#include <gtest/gtest.h>

#include <ranges>

#include "platform/com/out.h"
#include "platform/com/type_info.h"

namespace talmic::test {
namespace {

CComPtr2<ITypeInfo> LoadType(std::wstring name) {
  CComPtr2<ITypeLib> library;
  EXPECT_EQ(LoadTypeLibEx(L"event_sources.tlb", REGKIND_NONE, library.Put()), S_OK);
  CComPtr2<ITypeInfo> type;
  MEMBERID member;
  // In and out: on entry it is the room for matches, here one.
  USHORT found = 1;
  EXPECT_EQ(library->FindName(name.data(), 0, type.Put(), &member, &found), S_OK);
  return type;
}

}  // namespace

EventSource::EventSource(const std::vector<std::wstring>& classes) {
  for (const std::wstring& name : classes) {
    const auto events = LoadType(L"D" + name + L"Events");
    m_classes.push_back(
        {LoadType(name), events, &AddConnectionPoint(TypeAttr(events.Get())->guid)});
  }
}

HRESULT EventSource::Fire(std::wstring event, const std::vector<LONG>& arguments) {
  std::vector<VARIANT> values;
  // DISPPARAMS holds arguments last first: {12, 4} is stored as 4, 12, and the handler still gets
  // x = 12 and y = 4.
  for (LONG argument : std::views::reverse(arguments)) {
    VARIANT& value = values.emplace_back();
    value.vt = VT_I4;
    value.lVal = argument;
  }
  DISPPARAMS params{values.data(), nullptr, values.size(), 0};

  HRESULT hr = S_FALSE;
  for (const Class& each : m_classes) {
    LPOLESTR name = event.data();
    DISPID id;
    // A class that lacks the event is passed over, so an event that no class knows ends in
    // S_FALSE, just as one without sinks does.
    if (FAILED(each.events->GetIDsOfNames(&name, 1, &id))) continue;
    for (const auto& sink : SinksOf<IDispatch>(*each.point)) {
      hr = sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
  }
  return hr;
}

STDMETHODIMP EventSource::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  result->vt = VT_DISPATCH;
  return subObject.CopyTo(&result->pdispVal);
}

STDMETHODIMP EventSource::GetMultiTypeInfoCount(ULONG* count) {
  return ReturnValue(listsClasses ? m_classes.size() : 0, count);
}

STDMETHODIMP EventSource::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  // Runs before the lookup, so the hook can act while the client is still connecting.
  if (onConnecting) onConnecting();
  return ConnectionPointContainer::FindConnectionPoint(iid, out);
}

IUnknown* EventSource::FindInterface(REFIID iid) {
  const bool hidden = iid == __uuidof(IProvideMultipleClassInfo) && m_classes.size() == 1;
  return hidden ? nullptr : ComObject::FindInterface(iid);
}

}  // namespace talmic::test
