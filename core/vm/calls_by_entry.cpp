// Calls that the host makes into the script, with OLE Automation's arguments.

#include <algorithm>
#include <vector>

#include "core/context.h"
#include "core/values/array.h"
#include "core/vm/executor.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// The argument for the parameter at `position`, whether it is given by place or by name; or null.
const VARIANT* FindArgument(const DISPPARAMS& params, UINT position) {
  if (position < params.cArgs - params.cNamedArgs)
    return &params.rgvarg[params.cArgs - 1 - position];
  for (UINT i = 0; i < params.cNamedArgs; ++i) {
    if (params.rgdispidNamedArgs[i] == static_cast<DISPID>(position)) return &params.rgvarg[i];
  }
  return nullptr;
}

bool IsWellFormed(const DISPPARAMS& params) {
  return params.cNamedArgs <= params.cArgs && (params.cArgs == 0 || params.rgvarg) &&
         (params.cNamedArgs == 0 || params.rgdispidNamedArgs);
}

// True when the procedure can work on the host's own variable.
bool CanBind(const Parameter& parameter, const VARIANT& given) {
  const VARTYPE type = given.vt & ~VT_BYREF;
  if (parameter.bByVal || type == given.vt || !given.byref) return false;
  return (parameter.type == type || parameter.type == VT_VARIANT) &&
         (type & ~VT_ARRAY) == BaseType(type) && ElementSize(BaseType(type), nullptr) != 0;
}

void ConvertArgument(Context& ctx, const Parameter& parameter, const TypeDesc* recordType,
                     const VARIANT& given, Variable& cell) {
  if (parameter.type == VT_USERDEFINED && recordType) {
    const bool isRecord = (given.vt & ~VT_BYREF) == VT_USERDEFINED && given.byref;
    if (!ctx.Check(isRecord ? S_OK : DISP_E_BADVARTYPE)) return;
    cell.SetType(VT_USERDEFINED, 0, recordType);
    return cell.BindToHost(VT_USERDEFINED, given.byref);
  }
  if (CanBind(parameter, given)) {
    cell.SetType(given.vt & ~VT_BYREF);
    return cell.BindToHost(cell.GetType(), given.byref);
  }

  cell.role = Role::Temporary;
  if (parameter.type == VT_VARIANT || ElementSize(parameter.type, nullptr) == 0) {
    return cell.FromVariant(ctx, given);
  }
  OwnedVariant converted;
  if (ctx.Check(VariantChangeType(&converted, const_cast<VARIANT*>(&given), 0, parameter.type))) {
    cell.Assign(ctx, Value::Of(converted));
  }
}

// Puts the arguments into cells of the run. One that was left out is null.
std::vector<Variable*> ConvertArguments(Context& ctx, const ProcedureDesc& desc,
                                        const DISPPARAMS& params, Run& run) {
  const bool takesAny = desc.kind != ProcedureKind::Script && desc.kind != ProcedureKind::Library &&
                        desc.kind != ProcedureKind::Host;
  std::vector<Variable*> args(takesAny ? params.cArgs - params.cNamedArgs : desc.params.size());
  run.arguments = std::vector<Variable>(args.size());

  for (size_t i = 0; i < args.size() && !ctx.Failed(); ++i) {
    const VARIANT* given = FindArgument(params, i);
    if (!given || (!takesAny && Value::Of(*given).IsMissing())) continue;

    const Parameter parameter = takesAny ? Parameter{.bByVal = true} : desc.params[i];
    const bool hasCell = desc.kind == ProcedureKind::Script && parameter.nSlot > 0 &&
                         parameter.nSlot < ctx.store.Count();
    const TypeDesc* recordType = hasCell ? ctx.store[parameter.nSlot].GetRecordType() : nullptr;
    args[i] = &run.arguments[i];
    ConvertArgument(ctx, parameter, recordType, *given, *args[i]);
  }
  return args;
}

ProcedureDesc* ProcedureOfSymbol(Context& ctx, int symbol) {
  if (!ctx.symbols.Contains(symbol) || ctx.symbols[symbol].kind == Token::DeclaredLabelName) {
    return nullptr;
  }
  const int slot = ctx.symbols[symbol].nSlot;
  return slot > 0 && slot < ctx.store.Count() ? ctx.store[slot].GetProcedure() : nullptr;
}

}  // namespace

HRESULT Program::CallProcedureByEntry(int symbol, DISPPARAMS* params, VARIANT* result) {
  if (!HasBreakpoints())
    return ShowingStop(CallByEntry(symbol, params, result, StepMode::Plain), nullptr);
  ClearDebugCursor();
  return ShowingStop(CallByEntry(symbol, params, result, StepMode::Go), nullptr);
}

HRESULT Program::DebugCall(int symbol, DISPPARAMS* params, VARIANT* result, SourcePosition* stop) {
  ClearDebugCursor();
  const HRESULT outcome = CallByEntry(symbol, params, result, StepMode::Into);
  if (outcome != S_SCRIPT_PAUSED) SetDebugCursor({});
  return ShowingStop(outcome, stop);
}

HRESULT Program::CallByEntry(int symbol, DISPPARAMS* params, VARIANT* result, StepMode mode) {
  ProcedureDesc* desc = ProcedureOfSymbol(m_ctx, symbol);
  if (!desc) return E_SCRIPT_NO_PROCEDURE;
  if (params && !IsWellFormed(*params)) return E_INVALIDARG;

  auto run = std::make_unique<talmic::Run>();
  run->mode = mode;
  run->bArgumentsOutliveCall = mode == StepMode::Into;
  const auto args = ConvertArguments(m_ctx, *desc, params ? *params : DISPPARAMS{}, *run);
  if (m_ctx.Failed()) return m_ctx.Status();

  Variable value;
  const HRESULT outcome = Linked().Call(std::move(run), *desc, args, value);
  if (FAILED(outcome) || !result) return outcome;

  OwnedVariant converted;
  if (outcome == S_OK) value.Read().CopyToVariant(m_ctx, converted);
  *result = converted.Detach();
  return m_ctx.Failed() ? m_ctx.Status() : outcome;
}

}  // namespace talmic
