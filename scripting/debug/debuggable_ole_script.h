// The registered Active Scripting class: the object with a debuggable engine behind it.
#pragma once

#include <activdbg.h>

#include "scripting/ole_script.h"

namespace talmic {

// Passes IActiveScriptDebug32 on to the engine.
class CDebuggableOleScript : public ComObject<COleScript, IActiveScriptDebug32> {
 public:
  STDMETHODIMP GetScriptTextAttributes(LPCOLESTR code, ULONG count, LPCOLESTR delimiter,
                                       DWORD flags, SOURCE_TEXT_ATTR* attributes) override;
  STDMETHODIMP GetScriptletTextAttributes(LPCOLESTR code, ULONG count, LPCOLESTR delimiter,
                                          DWORD flags, SOURCE_TEXT_ATTR* attributes) override;
  STDMETHODIMP EnumCodeContextsOfPosition(DWORD sourceContext, ULONG offset, ULONG count,
                                          IEnumDebugCodeContexts** out) override;

 protected:
  std::unique_ptr<CScriptRuntime> CreateScriptRuntime() override;

 private:
  template <typename Operation, typename... Args>
  HRESULT Forward(Operation operation, Args... args);
};

// What the class object of TBScript makes.
using COleScriptToUse = CDebuggableOleScript;

}  // namespace talmic
