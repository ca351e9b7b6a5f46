#include "core/vm/elements.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/values/array.h"
#include "core/vm/foreign_calls.h"

namespace talmic {
namespace {

// The number of the element; none after raising why there is none.
std::optional<size_t> FindElement(Context& ctx, const Variable& array, Arguments subscripts) {
  const auto fail = [&](HRESULT hr) {
    ctx.RaiseError(hr);
    return std::nullopt;
  };

  size_t index = 0;
  for (size_t dimension = subscripts.size(); dimension > 0; --dimension) {
    // Converting a subscript can run the script, so the array is looked at anew each time.
    const int32_t subscript = subscripts[dimension - 1]->ToLong(ctx);
    if (ctx.Failed()) return std::nullopt;
    const SAFEARRAY* shape = array.GetArray();
    if (!shape || shape->cDims != subscripts.size()) return fail(E_SCRIPT_WRONG_DIMENSIONS);

    const SAFEARRAYBOUND& bounds = BoundsOf(*shape, dimension);
    const int64_t offset = int64_t{subscript} - bounds.lLbound;
    if (offset < 0 || offset >= bounds.cElements) return fail(DISP_E_BADINDEX);
    index = index * bounds.cElements + offset;
  }
  if (subscripts.empty()) return fail(E_SCRIPT_WRONG_DIMENSIONS);
  return index < ElementCount(array.GetArray()) ? std::optional(index) : fail(DISP_E_BADINDEX);
}

// An element of fixed-length Strings gets its spaces when it is first looked at. One that is short,
// as a host may give it, is read as assigned: as far as its first zero.
void PadElement(Context& ctx, const Variable& array, size_t index) {
  const size_t length = array.GetFixedLength();
  if (length == 0 || array.GetCurrentType() != (VT_ARRAY | VT_BSTR)) return;
  std::byte* address = ElementAt(*array.GetArray(), index);
  std::wstring text(Value::At(VT_BSTR, address).View());
  if (text.size() >= length) return;
  text.resize(std::min(text.find(L'\0'), text.size()));
  text.resize(length, L' ');
  Value::Chars(text).StoreAt(ctx, VT_BSTR, address);
}

void CallDefaultMember(Context& ctx, const Variable& object, WORD flags, Arguments args,
                       Variable& result) {
  ProcedureDesc item{.kind = ProcedureKind::Member, .name = L"item"};
  item.resultType = flags & DISPATCH_PROPERTYGET ? VT_I2 : VT_EMPTY;
  item.dispid = DISPID_VALUE;
  item.wInvokeFlags = flags;
  CallMember(ctx, item, object, args, {}, result);
}

}  // namespace

void GetElementByIndex(Context& ctx, const Variable& array, size_t index, Variable& dest) {
  PadElement(ctx, array, index);
  const Value whole = array.Read();
  std::byte* address = ElementAt(*whole.parray, index);
  const VARTYPE type = BaseType(whole.type);

  if (whole.parray->cbElements != ElementSize(type, whole.pType)) {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  } else if (type == VT_VARIANT) {
    dest.FromVariant(ctx, *reinterpret_cast<VARIANT*>(address));
  } else if (type == VT_USERDEFINED) {
    dest.Assign(ctx, {.type = type, .pRecord = address, .pType = whole.pType});
  } else {
    dest.Assign(ctx, Value::At(type, address));
  }
}

void LoadElement(Context& ctx, Variable& array, Arguments subscripts, Variable& dest, bool bind) {
  if (bind) dest.Clear();
  if (array.GetCurrentType() == VT_DISPATCH) {
    Variable item;
    CallDefaultMember(ctx, array, DISPATCH_METHOD | DISPATCH_PROPERTYGET, subscripts, item);
    if (!ctx.Failed()) dest.Take(ctx, item);
    return;
  }

  const auto index = FindElement(ctx, array, subscripts);
  if (!index) return;
  const Value whole = array.Read();
  const bool canBind = bind && &dest != &array && BaseType(whole.type) != VT_VARIANT &&
                       whole.pType == dest.GetRecordType() &&
                       ElementSize(BaseType(whole.type), whole.pType) != 0;
  if (!canBind) return GetElementByIndex(ctx, array, *index, dest);
  PadElement(ctx, array, *index);
  dest.BindToElement(array, *index);
}

void StoreElement(Context& ctx, Variable& array, Arguments subscripts, Variable& value) {
  Variable element;
  if (array.GetCurrentType() == VT_DISPATCH) {
    std::vector<Variable*> args(subscripts.begin(), subscripts.end());
    args.push_back(&value);
    return CallDefaultMember(ctx, array, DISPATCH_PROPERTYPUT, args, element);
  }

  const auto index = FindElement(ctx, array, subscripts);
  if (!index) return;
  if (const TypeDesc* type = array.GetRecordType()) element.SetType(VT_USERDEFINED, 0, type);
  element.BindToElement(array, *index);
  element.Assign(ctx, value.Read());
}

}  // namespace talmic
