// The only place where the engine reaches into a Context.
#include "scripting/script_context.h"

#include "core/context.h"

namespace talmic {
namespace {

// A numbered error takes the form in which Automation clients expect it.
HRESULT CodeForSite(const ErrorRecord& record) {
  if (record.hresult != E_SCRIPT_RUNTIME && record.hresult != DISP_E_EXCEPTION) {
    return record.hresult;
  }
  return record.number ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, record.number)
                       : record.hresult;
}

}  // namespace

HRESULT ScriptContext::Create() {
  m_hContext.reset();
  TalContext handle;
  if (const HRESULT hr = talCreateContextA("Talmic", nullptr, nullptr, &handle); FAILED(hr)) {
    return hr;
  }
  m_hContext.reset(handle, talFreeContext);
  return talSetOption(handle, TAL_OPTION_SCRIPT_ENGINE, TRUE);
}

Context* ScriptContext::Inner() const { return static_cast<Context*>(Handle()); }

HRESULT ScriptContext::Compile(const std::wstring& code) const {
  if (!Inner()) return E_HANDLE;
  Inner()->SetStatus(S_OK);
  return Inner()->Compile(code);
}

std::optional<EntryHandle> ScriptContext::FindEntry(const std::wstring& name) const {
  const SymbolRecord* symbol = Inner() ? Inner()->symbols.Lookup(name) : nullptr;
  if (!symbol) return std::nullopt;
  return symbol->nSelf;
}

HRESULT ScriptContext::Call(EntryHandle entry, VARIANT* result,
                            std::span<VARIANT> arguments) const {
  if (!Inner()) return E_HANDLE;
  Inner()->SetStatus(S_OK);
  DISPPARAMS parameters{.rgvarg = arguments.data(), .cArgs = arguments.size()};
  return Inner()->CallProcedureByEntry(entry, &parameters, result);
}

void ScriptContext::SetDebugNotify(InstructionObserver* observer) const {
  if (Inner()) Inner()->program.SetDebugNotify(observer);
}

std::optional<ScriptFailure> ScriptContext::TakeFailure() const {
  if (!Inner() || !Inner()->Failed()) return std::nullopt;
  const ErrorRecord record = Inner()->errorRecord;
  Inner()->SetStatus(S_OK);
  const bool hasColumn = record.hresult == E_SCRIPT_SYNTAX;
  return ScriptFailure{CodeForSite(record), record.message ? record.message : L"", record.line,
                       hasColumn ? record.column + 1u : 0};
}

}  // namespace talmic
