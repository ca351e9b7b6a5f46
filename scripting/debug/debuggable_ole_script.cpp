// The debuggable runtime, and the way to its engine's debugging interface.

#include "scripting/debug/debuggable_ole_script.h"

#include "platform/guard.h"
#include "scripting/debug/debuggable_engine.h"

namespace talmic {
namespace {

// Puts a debugger's questions through to the script engine behind the registered object. The
// object's CreateScriptRuntime supplies a runtime that builds the debuggable engine, and the three
// IActiveScriptDebug32 methods all go through Forward, which asks that runtime for the engine's
// own interface on each call. Nothing of the engine is kept between calls, so one that has since
// been replaced is not called by mistake.
class CDebuggableScriptRuntime : public CScriptRuntime {
 public:
  using CScriptRuntime::CScriptRuntime;

  // A debugger may want text coloured before InitNew; it then gets an engine for the time being.
  CComPtr2<IActiveScriptDebug32> GetScriptDebug() {
    // The result of Init is not looked at here: a missing engine shows as a null interface, which
    // Forward turns into E_FAIL.
    if (!m_pEngine) Init();
    return QueryAs<IActiveScriptDebug32>(m_pEngine.Get());
  }

 protected:
  HRESULT CreateScriptEngine(IScriptEngine** out) override {
    return CreateTalmicScriptEngine<CDebuggableTalmicScriptEngine>(out);
  }
};

}  // namespace

// Forward casts the runtime to this very type without a check, so an override in a derived class
// must return a CDebuggableScriptRuntime or something derived from it.
std::unique_ptr<CScriptRuntime> CDebuggableOleScript::CreateScriptRuntime() {
  return std::make_unique<CDebuggableScriptRuntime>(*this);
}

// The member pointer picks the interface method. The arguments go by value, so output pointers
// reach the engine unchanged and it writes straight to the caller's variables.
template <typename Operation, typename... Args>
HRESULT CDebuggableOleScript::Forward(Operation operation, Args... args) {
  return Guarded([&] {
    const auto engine = static_cast<CDebuggableScriptRuntime&>(GetScriptRuntime()).GetScriptDebug();
    return engine ? (engine.Get()->*operation)(args...) : E_FAIL;
  });
}

STDMETHODIMP CDebuggableOleScript::GetScriptTextAttributes(LPCOLESTR code, ULONG count,
                                                           LPCOLESTR delimiter, DWORD flags,
                                                           SOURCE_TEXT_ATTR* attributes) {
  return Forward(&IActiveScriptDebug32::GetScriptTextAttributes, code, count, delimiter, flags,
                 attributes);
}

STDMETHODIMP CDebuggableOleScript::GetScriptletTextAttributes(LPCOLESTR code, ULONG count,
                                                              LPCOLESTR delimiter, DWORD flags,
                                                              SOURCE_TEXT_ATTR* attributes) {
  return Forward(&IActiveScriptDebug32::GetScriptletTextAttributes, code, count, delimiter, flags,
                 attributes);
}

STDMETHODIMP CDebuggableOleScript::EnumCodeContextsOfPosition(DWORD sourceContext, ULONG offset,
                                                              ULONG count,
                                                              IEnumDebugCodeContexts** out) {
  return Forward(&IActiveScriptDebug32::EnumCodeContextsOfPosition, sourceContext, offset, count,
                 out);
}

}  // namespace talmic
