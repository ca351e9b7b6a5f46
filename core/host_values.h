// A script's variables as its host sees them: by name, in OLE Automation's types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/context.h"

namespace talmic {

// The cell of a global, or of a local of the paused procedure; null for any other name.
Variable* FindVariable(Context& ctx, std::wstring_view name);

// The text of `name` or of `name(index)`; none for an unknown name or a value that has no text.
std::optional<std::wstring> GetVariableText(Context& ctx, std::wstring_view expression);

// Replaces what `out` holds by a copy of the cell's value.
HRESULT GetVariantValue(Context& ctx, const Variable& cell, VARIANT& out);

// These assign as a script would; E_FAIL when the value does not convert or the cell is no
// variable.
HRESULT SetValue(Context& ctx, Variable& cell, const Value& value);
HRESULT SetVariantValue(Context& ctx, Variable& cell, const VARIANT& value);

// Makes the global first if the symbol has none.
HRESULT SetObjectValue(Context& ctx, SymbolRecord& symbol, IDispatch* object);

HRESULT PutArrayElement(const Variable& cell, LONG* indexes, void* value);
HRESULT GetArrayElement(const Variable& cell, LONG* indexes, void* value);

// Each makes the cell keep its value in the host's storage; DISP_E_TYPEMISMATCH when it is declared
// with another type. A short serves an Integer and a Boolean alike.
HRESULT BindShortVar(Context& ctx, Variable& cell, short* storage);
HRESULT BindLongVar(Context& ctx, Variable& cell, LONG* storage);
HRESULT BindSingleVar(Context& ctx, Variable& cell, float* storage);
HRESULT BindDoubleVar(Context& ctx, Variable& cell, double* storage);
HRESULT BindStringVar(Context& ctx, Variable& cell, BSTR* storage);
HRESULT BindFixedStringVar(Context& ctx, Variable& cell, wchar_t* storage);
HRESULT BindObjectVar(Context& ctx, Variable& cell, IDispatch** storage);
HRESULT BindArrayVar(Context& ctx, Variable& cell, SAFEARRAY** storage);

// A cell of another type is not bound, and only takes the value.
HRESULT BindVariantVar(Context& ctx, Variable& cell, VARIANT* storage);

}  // namespace talmic
