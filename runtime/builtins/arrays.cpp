#include "runtime/builtins/arrays.h"

#include <algorithm>

#include "core/values/array.h"

namespace talmic::builtins {
namespace {

const SAFEARRAYBOUND* BoundsIfAny(const SAFEARRAY* array, int dimension) {
  if (!array || dimension < 0 || dimension > array->cDims) return nullptr;
  return &BoundsOf(*array, std::max(dimension, 1));
}

SAFEARRAYBOUND BoundsOfDimension(Context& ctx, const Value& array, int dimension) {
  const SAFEARRAY* shape = array.IsArray() ? array.parray : nullptr;
  if (const SAFEARRAYBOUND* bounds = BoundsIfAny(shape, dimension)) return *bounds;
  ctx.RaiseRuntimeError(array.IsArray() ? RuntimeError::SubscriptOutOfRange
                                        : RuntimeError::TypeMismatch);
  return {};
}

int32_t Upper(const SAFEARRAYBOUND& bounds) { return bounds.lLbound + bounds.cElements - 1; }

HRESULT Dimension(Variable& cell, SAFEARRAYBOUND bounds, bool preserve) {
  SAFEARRAY** array = cell.ArraySlot();
  if (!array) return DISP_E_TYPEMISMATCH;

  const Value value = cell.Read();
  const VARTYPE element = BaseType(value.type);
  if (!*array) return CreateArray(element, value.pType, {&bounds, 1}, false, array);
  return ResizeArray(element, value.pType, *array, bounds, preserve);
}

}  // namespace

OwnedVariant Array(BuiltinCall& call) {
  const SAFEARRAYBOUND bounds{.cElements = call.args.size()};
  OwnedVariant array;
  if (!call.ctx.Check(CreateArray(VT_VARIANT, nullptr, {&bounds, 1}, false, &array.parray)))
    return array;
  array.vt = VT_ARRAY | VT_VARIANT;

  auto* element = static_cast<VARIANT*>(array.parray->pvData);
  for (const Variable* argument : call.args) argument->Read().CopyToVariant(call.ctx, *element++);
  return array;
}

int32_t LBound(Context& ctx, const Value& array, int16_t dimension) {
  return BoundsOfDimension(ctx, array, dimension).lLbound;
}

int32_t UBound(Context& ctx, const Value& array, int16_t dimension) {
  return Upper(BoundsOfDimension(ctx, array, dimension));
}

std::optional<int32_t> LowerBound(Variable* cell, int16_t dimension) {
  const SAFEARRAYBOUND* bounds = BoundsIfAny(FastCell(*cell).OwnArray(), dimension);
  return bounds ? std::optional(bounds->lLbound) : std::nullopt;
}

std::optional<int32_t> UpperBound(Variable* cell, int16_t dimension) {
  const SAFEARRAYBOUND* bounds = BoundsIfAny(FastCell(*cell).OwnArray(), dimension);
  return bounds ? std::optional(Upper(*bounds)) : std::nullopt;
}

void Erase(Context& ctx, const Value& array) {
  if (array.IsArray() && array.parray) {
    EraseArray(BaseType(array.type), array.pType, array.parray);
  } else {
    ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  }
}

void ReDim(BuiltinCall& call, bool preserve, Variable* cell, int32_t bound) {
  Context& ctx = call.ctx;
  const std::optional<SAFEARRAYBOUND> bounds = call.args.size() > 3
                                                   ? BoundsFromTo(bound, call.args[3]->ToLong(ctx))
                                                   : BoundsFromTo(ctx.nOptionBase, bound);
  if (!bounds) ctx.RaiseRuntimeError(RuntimeError::SubscriptOutOfRange);
  if (!cell) ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  if (!ctx.Failed()) ctx.Check(Dimension(*cell, *bounds, preserve));
}

// The arguments are Preserve, the array, and its new lower and upper bound.
bool ReDimWithinRoom(Arguments args, Variable&, BuiltinState&) {
  if (args.size() != 4) return false;
  const FastCell preserve = *args[0], lower = *args[2], upper = *args[3];
  if (!preserve.IsWholeOrBoolean() || preserve.Whole() == 0) return false;
  if (!lower.IsWhole() || !upper.IsWhole()) return false;
  const std::optional<SAFEARRAYBOUND> bounds = BoundsFromTo(lower.Whole(), upper.Whole());
  SAFEARRAY** array = args[1]->ArraySlot();
  if (!bounds || !array || !*array) return false;
  const Value value = args[1]->Read();
  return GrowWithinRoom(BaseType(value.type), value.pType, **array, *bounds);
}

}  // namespace talmic::builtins
