#include "runtime/builtins/arrays.h"

#include <algorithm>

#include "core/values/array.h"

namespace talmic::builtins {
namespace {

const SAFEARRAYBOUND* BoundsIfAny(const Value& array, int dimension) {
  if (!array.IsArray() || !array.parray || dimension < 0 || dimension > array.parray->cDims) {
    return nullptr;
  }
  return &BoundsOf(*array.parray, std::max(dimension, 1));
}

SAFEARRAYBOUND BoundsOfDimension(Context& ctx, const Value& array, int dimension) {
  if (const SAFEARRAYBOUND* bounds = BoundsIfAny(array, dimension)) return *bounds;
  ctx.RaiseRuntimeError(array.IsArray() ? RuntimeError::SubscriptOutOfRange
                                        : RuntimeError::TypeMismatch);
  return {};
}

int32_t Upper(const SAFEARRAYBOUND& bounds) { return bounds.lLbound + bounds.cElements - 1; }

// The bounds of the first dimension of the one argument's own array; null for anything else.
const SAFEARRAYBOUND* FirstBoundsInCell(Arguments args) {
  if (args.size() != 1) return nullptr;
  const SAFEARRAY* array = FastCell(*args[0]).OwnArray();
  return array && array->cDims > 0 ? &BoundsOf(*array, 1) : nullptr;
}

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

std::optional<int32_t> LowerBound(const Value& array, int16_t dimension) {
  const SAFEARRAYBOUND* bounds = BoundsIfAny(array, dimension);
  return bounds ? std::optional(bounds->lLbound) : std::nullopt;
}

std::optional<int32_t> UpperBound(const Value& array, int16_t dimension) {
  const SAFEARRAYBOUND* bounds = BoundsIfAny(array, dimension);
  return bounds ? std::optional(Upper(*bounds)) : std::nullopt;
}

bool LowerBoundShortcut(Arguments args, Variable& result, BuiltinState& state) noexcept {
  const SAFEARRAYBOUND* bounds = FirstBoundsInCell(args);
  if (!bounds) return kShortcut<LowerBound>(args, result, state);
  return FastCell(result).PutWhole(VT_I4, bounds->lLbound);
}

bool UpperBoundShortcut(Arguments args, Variable& result, BuiltinState& state) noexcept {
  const SAFEARRAYBOUND* bounds = FirstBoundsInCell(args);
  if (!bounds) return kShortcut<UpperBound>(args, result, state);
  return FastCell(result).PutWhole(VT_I4, Upper(*bounds));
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

}  // namespace talmic::builtins
