/*
 * Implements IDispatch over two parallel lists, so that a test can add members as plain functions.
 * Define appends to both lists, GetIDsOfNames turns a name into its position, and Invoke uses that
 * position to call the function. The reference count deletes nothing; the destructor compares it
 * with the test's own single reference.
 */
#include "tests/support/test_object.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"

namespace talmic::test {
namespace {

DISPID IndexOf(const std::vector<std::wstring>& names, const wchar_t* name) {
  const auto found =
      std::ranges::find_if(names, [&](const auto& known) { return EqualsNoCase(known, name); });
  // The position is the DISPID, so entries must not be moved or removed once a caller may hold
  // one.
  return found == names.end() ? DISPID_UNKNOWN : found - names.begin();
}

}  // namespace

TestObject::TestObject() {
  // Must be defined first: position 0 is DISPID_VALUE, which makes this the default property.
  Define(L"Value", [this](const Call& call) {
    const bool assigns = call.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    return assigns ? VariantCopyInd(&value, call.arguments.rgvarg)
                   : VariantCopy(call.result, &value);
  });
  Define(L"Self", [this](const Call& call) {
    call.result->vt = VT_DISPATCH;
    // `byref` shares its storage with `pdispVal`. The reference added here belongs to the result
    // and goes when that is cleared.
    return QueryInterface(IID_IDispatch, &call.result->byref);
  });
  Define(L"Echo", [](const Call& call) {
    if (call.arguments.cArgs != 1) return DISP_E_BADPARAMCOUNT;
    return VariantCopyInd(call.result, &call.Argument(0));
  });
  Define(L"Fail", [](const Call& call) {
    // A caller that gave no place for the details gets the bare code.
    if (!call.exception) return kFailure;
    *call.exception = {.bstrDescription = SysAllocString(L"It failed"), .scode = kFailure};
    return DISP_E_EXCEPTION;
  });
}

TestObject::~TestObject() {
  // Cleared before the count is checked, as the value may hold a reference to this very object,
  // for instance after Self was assigned to it.
  value.Clear();
  EXPECT_EQ(references, 1) << "The test object's references do not balance";
}

void TestObject::Define(std::wstring name, Member member, std::vector<std::wstring> parameters) {
  m_names.push_back(std::move(name));
  m_entries.push_back({std::move(member), std::move(parameters)});
}

HRESULT TestObject::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT TestObject::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT TestObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT TestObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  ++lookups;
  // Filled first, so that the early return below leaves no id unset.
  std::fill_n(ids, count, DISPID_UNKNOWN);
  ids[0] = IndexOf(m_names, names[0]);
  if (ids[0] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  for (UINT i = 1; i < count; ++i) ids[i] = IndexOf(m_entries[ids[0]].parameters, names[i]);
  return std::count(ids, ids + count, DISPID_UNKNOWN) ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT TestObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* arguments,
                           VARIANT* result, EXCEPINFO* exception, UINT*) {
  ++calls;
  // The cast turns negative ids such as DISPID_UNKNOWN into huge numbers, so one comparison
  // rejects them too.
  if (static_cast<size_t>(id) >= m_entries.size()) return DISP_E_MEMBERNOTFOUND;
  // Stands in when the caller wants no result, so members can write to `result` unasked; what they
  // put there is released on return.
  OwnedVariant unwanted;
  return m_entries[id].member({flags, *arguments, result ? result : &unwanted, exception});
}

}  // namespace talmic::test
