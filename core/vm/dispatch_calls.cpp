// Calls whose arguments travel as DISPPARAMS: members of objects, and undefined procedures.
#include <memory_resource>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/values/array.h"
#include "core/vm/foreign_calls.h"
#include "core/vm/lent_value.h"
#include "platform/text.h"

namespace talmic {
namespace {

// The DISPPARAMS of one call. A short list takes nothing from the heap.
class DispatchArguments {
 public:
  // The last arguments are the named ones. A property put without Set passes all by value.
  DispatchArguments(Context& ctx, Arguments args, std::span<DISPID> namedIds, WORD flags)
      : m_variants(args.size(), &m_memory), m_lent(args.size(), &m_memory) {
    const size_t positional = args.size() - namedIds.size();
    for (size_t i = 0; i < args.size() && !ctx.Failed(); ++i) {
      VARIANT& variant = m_variants[i < positional ? args.size() - 1 - i : i - positional];
      ArgumentToVariant(ctx, *args[i], flags & DISPATCH_PROPERTYPUT, m_lent[i], variant);
    }
    if (args.empty()) return;
    const bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (isPut && namedIds.empty()) namedIds = {&m_putId, 1};
    m_params = {m_variants.data(), namedIds.data(), args.size(), namedIds.size()};
  }

  DISPPARAMS* Params() { return &m_params; }

  void TakeBack(Context& ctx) {
    for (LentValue& value : m_lent) value.TakeBack(ctx);
    for (const auto& [cell, lent] : m_arrays) RefuseForeignArray(ctx, *cell, lent);
  }

 private:
  static constexpr size_t kInlineArguments = 8;

  // The callee may put another array in the place of one that it gets, but only of the same type:
  // the script would read and release any other with the wrong layout.
  static void RefuseForeignArray(Context& ctx, Variable& cell, const SAFEARRAY* lent) {
    SAFEARRAY** slot = cell.ArraySlot();
    if (!slot || !*slot || *slot == lent) return;
    const Value array = cell.Read();
    if (HoldsElementsOf(**slot, BaseType(array.type), array.pType)) return;
    SafeArrayDestroy(std::exchange(*slot, nullptr));
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  }

  void ArgumentToVariant(Context& ctx, Variable& cell, bool byValue, LentValue& lent,
                         VARIANT& out) {
    const Value value = cell.Read();
    if (byValue || cell.HoldsOwnValue()) return value.CopyToVariant(ctx, out);
    if (value.type == VT_USERDEFINED) {
      out.vt = VT_USERDEFINED;
      out.byref = value.pRecord;
    } else if (value.IsArray()) {
      out.vt = VT_BYREF | value.type;
      out.pparray = cell.ArraySlot();
      m_arrays.emplace_back(&cell, *out.pparray);
    } else {
      const VARTYPE type = cell.StoredType() == VT_VARIANT ? VARTYPE{VT_VARIANT} : value.type;
      out.vt = VT_BYREF | type;
      out.byref = lent.Lend(ctx, cell, type);
    }
  }

  alignas(VARIANT) std::byte m_room[kInlineArguments * (sizeof(VARIANT) + sizeof(LentValue))];
  std::pmr::monotonic_buffer_resource m_memory{m_room, sizeof m_room};
  std::pmr::vector<OwnedVariant> m_variants;
  std::pmr::vector<LentValue> m_lent;
  std::vector<std::pair<Variable*, SAFEARRAY*>> m_arrays;  // passed by reference, as lent
  DISPID m_putId = DISPID_PROPERTYPUT;
  DISPPARAMS m_params{};
};

void StoreResult(Context& ctx, OwnedVariant& value, Variable& result) {
  if (value.vt == VT_BOOL) return result.Assign(ctx, Value::Boolean(value.boolVal));
  AdoptVariant(ctx, value, result);
}

void StoreMemberResult(Context& ctx, OwnedVariant& value, Variable& result) {
  if ((value.vt & VT_BYREF) && !ctx.Check(VariantCopyInd(&value, &value))) return;
  if (value.vt == VT_CY || value.vt == VT_ERROR) {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
    return;
  }
  if (value.vt == VT_UI2) value.vt = VT_I2;
  if (value.vt == VT_UI4) value.vt = VT_I4;
  if (value.vt == VT_NULL) return result.Assign(ctx, Value::Null());
  StoreResult(ctx, value, result);
}

HRESULT LookUp(IDispatch& object, std::span<const wchar_t*> names, DISPID* ids) {
  return object.GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names.data()), names.size(),
                              LOCALE_SYSTEM_DEFAULT, ids);
}

// Standard DISPIDs are kept for the object that gave them. The host may vouch for all of them, on
// every object.
bool FindMember(Context& ctx, ProcedureDesc& desc, IDispatch& object, DISPID& id) {
  const bool keepAll = ctx.HasOption(TAL_OPTION_CACHE_DISPIDS);
  const ObjectIdentity identity(object);
  id = desc.dispid;
  const bool holdsHere = keepAll || !desc.dispidSource || desc.dispidSource == identity;
  if (id != DISPID_UNKNOWN && holdsHere) return true;

  const wchar_t* name = desc.name.c_str();
  if (!ctx.Check(LookUp(object, {&name, 1}, &id), name)) return false;
  const bool standard = id >= DISPID_COLLECT && id <= DISPID_VALUE;
  desc.dispid = keepAll || standard ? id : DISPID_UNKNOWN;
  desc.dispidSource = identity;
  return true;
}

// Gives the arguments' DISPIDs in `namedIds`.
bool FindMemberAndArguments(Context& ctx, const ProcedureDesc& desc, IDispatch& object,
                            ArgumentNames names, DISPID& id, std::vector<DISPID>& namedIds) {
  std::vector<const wchar_t*> allNames{desc.name.c_str()};
  allNames.insert(allNames.end(), names.begin(), names.end());
  std::vector<DISPID> ids(allNames.size());
  if (!ctx.Check(LookUp(object, allNames, ids.data()))) return false;
  id = ids.front();
  namedIds.assign(ids.begin() + 1, ids.end());
  return true;
}

void InvokeMember(Context& ctx, ProcedureDesc& desc, CComPtr2<IDispatch> object, Arguments args,
                  ArgumentNames names, VARIANT* result) {
  DISPID id;
  std::vector<DISPID> namedIds;
  const bool found = names.empty()
                         ? FindMember(ctx, desc, *object, id)
                         : FindMemberAndArguments(ctx, desc, *object, names, id, namedIds);
  if (!found) return;
  DispatchArguments arguments(ctx, args, namedIds, desc.wInvokeFlags);
  if (ctx.Failed()) return;
  ctx.CheckInvoke(*object, id, desc.wInvokeFlags, *arguments.Params(), result);
  arguments.TakeBack(ctx);
}

void AskHost(Context& ctx, const std::wstring& name, Arguments args, VARIANT& result) {
  DispatchArguments arguments(ctx, args, {}, DISPATCH_METHOD);
  if (ctx.Failed()) return;
  HRESULT hr;
  ctx.ForgetErrorNumber();
  if (ctx.pfnUndefFuncW) {
    hr = ctx.pfnUndefFuncW(&ctx, name.c_str(), arguments.Params(), &result);
  } else if (ctx.pfnUndefFuncA) {
    hr = ctx.pfnUndefFuncA(&ctx, WideToAnsi(name).c_str(), arguments.Params(), &result);
  } else {
    hr = ctx.RaiseRuntimeError(RuntimeError::DllFunctionNotFound, name.c_str());
  }
  if (hr == DISP_E_UNKNOWNNAME || hr == E_SCRIPT_NO_PROCEDURE) {
    ctx.RaiseRuntimeError(RuntimeError::ProcedureNotDefined, name.c_str());
  }
  ctx.Check(hr);
  arguments.TakeBack(ctx);
}

}  // namespace

void CallMember(Context& ctx, ProcedureDesc& desc, const Variable& object, Arguments args,
                ArgumentNames names, Variable& result) {
  const Value target = object.Read();
  if (target.type != VT_DISPATCH || !target.pdispVal) {
    ctx.RaiseRuntimeError(RuntimeError::ObjectNotSet);
    return;
  }
  OwnedVariant value;
  InvokeMember(ctx, desc, target.pdispVal, args, names, desc.HasResult() ? &value : nullptr);
  if (!ctx.Failed()) StoreMemberResult(ctx, value, result);
}

void CallUndefined(Context& ctx, ProcedureDesc& desc, Arguments args, Variable& result) {
  OwnedVariant value;
  AskHost(ctx, desc.name, args, value);
  if (!ctx.Failed()) StoreResult(ctx, value, result);
}

}  // namespace talmic
