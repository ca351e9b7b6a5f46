// What the compiler learns from the host: its type library and its default object.
#pragma once

#include <oaidl.h>

#include <optional>

#include "core/symbols.h"
#include "core/values/value.h"
#include "platform/com_ptr.h"

namespace talmic {

struct ProcedureDesc;

// --- The type library. Without one, nothing is found.

bool IsHostLibrary(Context& ctx, const wchar_t* name);
CComPtr2<ITypeInfo> FindHostType(Context& ctx, const wchar_t* name);
bool CanCreateInstance(ITypeInfo& type);

// The value of a constant of an enumeration.
std::optional<Value> FindHostConstant(Context& ctx, const wchar_t* name);

// The record type of that name, laid out like a Type of the script; null for any other type.
const TypeDesc* ImportHostRecordType(Context& ctx, const SymbolRecord& name);

// Completes an undefined procedure if a module of the library has a function of its name.
void ImportHostFunction(Context& ctx, ProcedureDesc& desc);

// --- The default object

bool IsDefaultDispatchMember(Context& ctx, const SymbolRecord& name);

// DISP_E_MEMBERNOTFOUND when `binder` has no such member. `result` gets the binder of the object
// that the member gives, where its interface is known.
HRESULT BindMemberType(ITypeComp& binder, const wchar_t* name, CComPtr2<ITypeComp>& result);

}  // namespace talmic
