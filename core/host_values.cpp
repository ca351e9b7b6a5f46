#include "core/host_values.h"

#include <cwchar>

#include "core/values/array.h"
#include "core/values/record.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// Other symbols have no slot, or keep something else in its place.
bool CanNameValue(const SymbolRecord& symbol) {
  return symbol.kind != Token::None && symbol.kind != Token::DeclaredLabelName;
}

bool IsVariable(const Variable& cell) {
  return cell.role != Role::Constant && !cell.GetProcedure() && !cell.GetDialog();
}

bool HasText(VARTYPE type) {
  return (type >= VT_I2 && type <= VT_BSTR) || type == VT_BOOL || type == VT_UI1;
}

std::wstring_view TrimSpaces(std::wstring_view text) {
  while (text.starts_with(L' ')) text.remove_prefix(1);
  while (text.ends_with(L' ')) text.remove_suffix(1);
  return text;
}

// A number in digits, or the value of a variable.
std::optional<LONG> ReadSubscript(Context& ctx, std::wstring_view text) {
  if (!text.empty() && text.find_first_not_of(L"0123456789") == text.npos) {
    return std::wcstol(std::wstring(text).c_str(), nullptr, 10);
  }
  const Variable* cell = FindVariable(ctx, text);
  if (!cell || !HasText(cell->GetCurrentType())) return std::nullopt;
  const LONG subscript = cell->ToLong(ctx);
  return ctx.Failed() ? std::nullopt : std::optional(subscript);
}

// Looking at a variable must not disturb the script, so what has no text is empty, not an error.
std::wstring ElementText(Context& ctx, const Variable& cell, LONG subscript) {
  SAFEARRAY* array = cell.GetArray();
  void* address = nullptr;
  if (ElementCount(array) == 0 || array->cDims != 1) return {};
  if (FAILED(SafeArrayPtrOfIndex(array, &subscript, &address))) return {};
  const Value element = Value::At(BaseType(cell.GetCurrentType()), address);
  return HasText(element.type) ? element.ToString(ctx).Copy() : std::wstring();
}

// Records lie in an array unknown to OLE, which would copy their pointers without what they own.
bool IsAutomationArray(const Variable& cell) {
  const Value array = cell.Read();
  return array.IsArray() && !(array.pType && OwnsValues(*array.pType));
}

int AddNamedObject(Context& ctx, SymbolRecord& symbol) {
  const int slot = ctx.store.AddSlot(VT_DISPATCH, symbol.nSelf);
  if (ctx.Failed()) return 0;
  // A callback may ask for it in the middle of a procedure's compile.
  ctx.store[slot].role = Role::Shared;
  symbol.MakeModuleLevel();
  symbol.kind = Token::DeclaredObjName;
  return slot;
}

HRESULT BindAs(VARTYPE declared, VARTYPE stored, Variable& cell, void* storage) {
  if (cell.GetType() != declared || !IsVariable(cell)) return DISP_E_TYPEMISMATCH;
  cell.Clear();
  cell.BindToHost(stored, storage);
  return S_OK;
}

HRESULT BindAs(VARTYPE type, Variable& cell, void* storage) {
  return BindAs(type, type, cell, storage);
}

}  // namespace

Variable* FindVariable(Context& ctx, std::wstring_view name) {
  const SymbolRecord* symbol = ctx.symbols.Find(name);
  if (!symbol) return nullptr;
  if (Variable* local = ctx.program.FindLocal(symbol->nSelf)) return &local->Resolve();
  const bool hasSlot = CanNameValue(*symbol) && symbol->nSlot > 0;
  return hasSlot && symbol->nSlot < ctx.store.Count() ? &ctx.store[symbol->nSlot] : nullptr;
}

std::optional<std::wstring> GetVariableText(Context& ctx, std::wstring_view expression) {
  expression = TrimSpaces(expression);
  const size_t open = expression.find(L'(');
  const std::wstring_view name = TrimSpaces(expression.substr(0, open));
  const Variable* cell = FindVariable(ctx, name);

  if (open == expression.npos) {
    if (cell && cell->IsArray()) return std::wstring();
    if (!cell || !HasText(cell->GetCurrentType())) return std::nullopt;
    return cell->ToString(ctx).Copy();
  }

  const size_t close = expression.find(L')', open);
  if (close == expression.npos) return std::wstring();
  const auto subscript =
      ReadSubscript(ctx, TrimSpaces(expression.substr(open + 1, close - open - 1)));
  if (!subscript) return std::wstring();
  if (cell) return ElementText(ctx, *cell, *subscript);
  return ctx.symbols.Lookup(name) ? std::wstring() : std::wstring(expression);
}

HRESULT GetVariantValue(Context& ctx, const Variable& cell, VARIANT& out) {
  OwnedVariant copy;
  cell.Read().CopyToVariant(ctx, copy);
  if (ctx.Failed()) return ctx.Status();
  VariantClear(&out);
  out = copy.Detach();
  return S_OK;
}

HRESULT SetValue(Context& ctx, Variable& cell, const Value& value) {
  if (!IsVariable(cell)) return E_FAIL;
  cell.Assign(ctx, value);
  return ctx.Failed() ? E_FAIL : S_OK;
}

HRESULT SetVariantValue(Context& ctx, Variable& cell, const VARIANT& value) {
  if (!IsVariable(cell)) return E_FAIL;
  cell.FromVariant(ctx, value);
  return ctx.Failed() ? E_FAIL : S_OK;
}

HRESULT SetObjectValue(Context& ctx, SymbolRecord& symbol, IDispatch* object) {
  const bool isTaken = symbol.IsKeyword() || symbol.kind == Token::DeclaredTypeName;
  if (isTaken || !CanNameValue(symbol)) return E_FAIL;
  if (symbol.nSlot == 0) symbol.nSlot = AddNamedObject(ctx, symbol);
  if (ctx.Failed()) return ctx.Status();

  Variable& cell = ctx.store[symbol.nSlot];
  const bool emptiesVariant = !object && cell.GetType() == VT_VARIANT;
  return SetValue(ctx, cell, emptiesVariant ? Value() : Value::Object(object));
}

HRESULT PutArrayElement(const Variable& cell, LONG* indexes, void* value) {
  if (!IsAutomationArray(cell)) return DISP_E_TYPEMISMATCH;
  return SafeArrayPutElement(cell.GetArray(), indexes, value);
}

HRESULT GetArrayElement(const Variable& cell, LONG* indexes, void* value) {
  if (!IsAutomationArray(cell)) return DISP_E_TYPEMISMATCH;
  return SafeArrayGetElement(cell.GetArray(), indexes, value);
}

HRESULT BindShortVar(Context&, Variable& cell, short* storage) {
  return BindAs(cell.GetType() == VT_BOOL ? VT_BOOL : VT_I2, cell, storage);
}

HRESULT BindLongVar(Context&, Variable& cell, LONG* storage) {
  return BindAs(VT_I4, cell, storage);
}

HRESULT BindSingleVar(Context&, Variable& cell, float* storage) {
  return BindAs(VT_R4, cell, storage);
}

HRESULT BindDoubleVar(Context&, Variable& cell, double* storage) {
  return BindAs(VT_R8, cell, storage);
}

HRESULT BindStringVar(Context&, Variable& cell, BSTR* storage) {
  return BindAs(VT_BSTR, cell, storage);
}

HRESULT BindFixedStringVar(Context&, Variable& cell, wchar_t* storage) {
  if (cell.GetFixedLength() == 0) return DISP_E_TYPEMISMATCH;
  return BindAs(VT_BSTR, VT_LPWSTR, cell, storage);
}

HRESULT BindObjectVar(Context&, Variable& cell, IDispatch** storage) {
  return BindAs(VT_DISPATCH, cell, storage);
}

// The script reads a host's records where they lie.
HRESULT BindArrayVar(Context&, Variable& cell, SAFEARRAY** storage) {
  const VARTYPE element = cell.GetBaseType();
  const TypeDesc* recordType = cell.GetRecordType();
  if (*storage && !HoldsElementsOf(**storage, element, recordType)) return DISP_E_TYPEMISMATCH;
  const size_t count = ElementCount(*storage);
  const HRESULT hr =
      recordType && count ? ProbeRecords(*recordType, (*storage)->pvData, count) : S_OK;
  return FAILED(hr) ? hr : BindAs(VT_ARRAY | element, cell, storage);
}

HRESULT BindVariantVar(Context& ctx, Variable& cell, VARIANT* storage) {
  if (!IsVariable(cell)) return DISP_E_TYPEMISMATCH;
  if (cell.GetType() == VT_VARIANT) return BindAs(VT_VARIANT, cell, storage);
  return storage->vt == VT_EMPTY ? S_OK : SetVariantValue(ctx, cell, *storage);
}

}  // namespace talmic
