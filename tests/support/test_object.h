// A host's late-bound object, without type information, that counts what is done to it.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/variant.h"

namespace talmic::test {

// Lives on the test's stack: declare it before the Script that uses it. The test fails unless
// every reference taken has been given back when it goes. It starts with these members:
//   Value    the default property; keeps whatever is assigned to it
//   Self     the object itself
//   Echo(x)  x
//   Fail     raises an exception with kFailure and the description "It failed"
class TestObject : public IDispatch {
 public:
  static constexpr HRESULT kFailure = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 1234);

  // One Invoke. `result` is never null.
  struct Call {
    WORD flags;
    DISPPARAMS& arguments;
    VARIANT* result;
    EXCEPINFO* exception;

    // Counted from 0, left to right.
    VARIANT& Argument(UINT index) const { return arguments.rgvarg[arguments.cArgs - 1 - index]; }
  };
  using Member = std::function<HRESULT(const Call&)>;

  TestObject();
  TestObject(const TestObject&) = delete;
  ~TestObject();

  // Adds a member. Its named arguments get their position in `parameters` as DISPID.
  void Define(std::wstring name, Member member, std::vector<std::wstring> parameters = {});

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* arguments,
                      VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

  LONG references = 1;  // The first is the test's own.
  int lookups = 0;      // Calls of GetIDsOfNames.
  int calls = 0;        // Calls of Invoke.
  OwnedVariant value;

 private:
  struct Entry {
    Member member;
    std::vector<std::wstring> parameters;
  };

  // Both indexed by DISPID.
  std::vector<std::wstring> m_names;
  std::vector<Entry> m_entries;
};

}  // namespace talmic::test
