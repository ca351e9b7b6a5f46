// Calls that the host makes into the script, with OLE Automation's arguments.

#include <algorithm>
#include <vector>

#include "core/context.h"
#include "core/values/array.h"
#include "core/values/record.h"
#include "core/vm/executor.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// The arguments by place, a named one at the place of its DISPID unless a positional one holds it;
// null where none is given. Only `places` are looked at.
std::vector<const VARIANT*> ArrangeArguments(const DISPPARAMS& params, size_t places) {
  std::vector<const VARIANT*> arranged(places);
  const size_t positional = params.cArgs - params.cNamedArgs;
  for (size_t i = 0; i < std::min(positional, places); ++i) {
    arranged[i] = &params.rgvarg[params.cArgs - 1 - i];
  }
  // Backwards, so that the first of two with one DISPID is taken.
  for (UINT i = params.cNamedArgs; i-- > 0;) {
    const DISPID place = params.rgdispidNamedArgs[i];
    const bool fits = place >= 0 && static_cast<size_t>(place) >= positional &&
                      static_cast<size_t>(place) < places;
    if (fits) arranged[place] = &params.rgvarg[i];
  }
  return arranged;
}

// Automation's mark of an argument that is left out.
bool IsMissing(const VARIANT& given) { return Value::Of(given).IsMissing(); }

// True when the parameter of a built-in at `place` converts its argument to a type of its own; one
// that takes any value takes the missing mark as it is.
bool IsTyped(const ProcedureDesc& desc, size_t place) {
  if (place >= desc.params.size()) return false;
  switch (desc.params[place].type) {
    case VT_BOOL:
    case VT_I2:
    case VT_I4:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
      return true;
    default:
      return false;
  }
}

// A built-in can only leave out its last arguments, which are then not passed at all.
std::vector<const VARIANT*> ArrangeBuiltinArguments(const ProcedureDesc& desc,
                                                    const DISPPARAMS& params) {
  auto arranged = ArrangeArguments(params, std::max<size_t>(desc.params.size(), params.cArgs));
  const auto isLeftOut = [&](size_t place) {
    const VARIANT* given = arranged[place];
    return !given || (IsMissing(*given) && IsTyped(desc, place));
  };
  while (!arranged.empty() && isLeftOut(arranged.size() - 1)) arranged.pop_back();
  return arranged;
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
    // The procedure works on the host's own record.
    const bool isRecord = (given.vt & ~VT_BYREF) == VT_USERDEFINED && given.byref;
    if (!ctx.Check(isRecord ? ProbeRecords(*recordType, given.byref) : DISP_E_BADVARTYPE)) return;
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

// What a built-in's parameter gets for an argument that is left out before one that is given.
void StandIn(Context& ctx, bool typed, Variable& cell) {
  cell.role = Role::Temporary;
  if (!typed) cell.Assign(ctx, Value::Missing());  // else Empty, which converts to zero or ""
}

// Puts the arguments into cells of the run. One that was left out is null.
std::vector<Variable*> ConvertArguments(Context& ctx, const ProcedureDesc& desc,
                                        const DISPPARAMS& params, Run& run) {
  const bool takesAny = desc.kind != ProcedureKind::Script && desc.kind != ProcedureKind::Library &&
                        desc.kind != ProcedureKind::Host;
  const auto given = takesAny ? ArrangeBuiltinArguments(desc, params)
                              : ArrangeArguments(params, desc.params.size());
  std::vector<Variable*> args(given.size());
  run.arguments = std::vector<Variable>(args.size());

  for (size_t i = 0; i < args.size() && !ctx.Failed(); ++i) {
    const VARIANT* argument = given[i];
    if (argument && IsMissing(*argument) && (!takesAny || IsTyped(desc, i))) argument = nullptr;
    if (!argument && !takesAny) continue;
    args[i] = &run.arguments[i];
    if (!argument) {
      StandIn(ctx, IsTyped(desc, i), *args[i]);
      continue;
    }

    const Parameter parameter = takesAny ? Parameter{.bByVal = true} : desc.params[i];
    const bool hasCell = desc.kind == ProcedureKind::Script && parameter.nSlot > 0 &&
                         parameter.nSlot < ctx.store.Count();
    const TypeDesc* recordType = hasCell ? ctx.store[parameter.nSlot].GetRecordType() : nullptr;
    ConvertArgument(ctx, parameter, recordType, *argument, *args[i]);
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
