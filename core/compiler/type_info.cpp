// The script's own type information: a dispatch type with a function for each procedure, whose
// DISPID is the index of its name's symbol.

#include <algorithm>
#include <deque>

#include "core/compiler/storage.h"
#include "core/context.h"

namespace talmic {
namespace {

// The descriptions that others point to; they must stay where they are.
using TypePool = std::deque<TYPEDESC>;

TYPEDESC Plain(VARTYPE type) {
  TYPEDESC desc{};
  desc.vt = type;
  return desc;
}

TYPEDESC Wrapped(VARTYPE wrapper, const TYPEDESC& inner, TypePool& pool) {
  TYPEDESC desc = Plain(wrapper);
  desc.lptdesc = &pool.emplace_back(inner);
  return desc;
}

// A caller may leave out any argument of a Sub or Function, and passes records in Variants.
ELEMDESC MapScriptParameter(const Parameter& parameter) {
  const VARTYPE type = BaseType(parameter.type);
  ELEMDESC element{};
  element.tdesc.vt = IsValueType(type) ? type : VARTYPE{VT_VARIANT};
  element.paramdesc.wParamFlags = PARAMFLAG_FOPT;
  return element;
}

// A parameter of a function of another library.
ELEMDESC MapParamType(const Parameter& parameter, TypePool& pool) {
  const VARTYPE type = BaseType(parameter.type);
  ELEMDESC element{};
  element.tdesc = Plain(IsValueType(type) ? type : VARTYPE{VT_VOID});
  if (parameter.type & VT_ARRAY) element.tdesc = Wrapped(VT_SAFEARRAY, element.tdesc, pool);
  if (!parameter.bByVal) element.tdesc = Wrapped(VT_PTR, element.tdesc, pool);
  return element;
}

VARTYPE MapResultType(const ProcedureDesc& desc) {
  if (!desc.HasResult()) return VT_VOID;
  return IsValueType(desc.GetReturnType()) ? desc.GetReturnType() : VARTYPE{VT_VARIANT};
}

bool IsDescribed(const ProcedureDesc& desc) {
  return desc.kind == ProcedureKind::Script || desc.kind == ProcedureKind::Library ||
         desc.kind == ProcedureKind::Host;
}

// Parameters are described only together with their names, which a compiled image lacks.
HRESULT AddScriptFunction(ICreateTypeInfo& type, UINT index, MEMBERID id, ProcedureDesc& desc) {
  TypePool pool;
  std::vector<ELEMDESC> parameters;
  std::vector<wchar_t*> names{desc.name.data()};
  if (std::ranges::none_of(desc.params, &std::wstring::empty, &Parameter::name)) {
    for (Parameter& parameter : desc.params) {
      parameters.push_back(desc.kind == ProcedureKind::Script ? MapScriptParameter(parameter)
                                                              : MapParamType(parameter, pool));
      names.push_back(parameter.name.data());
    }
  }

  FUNCDESC function{};
  function.memid = id;
  function.funckind = FUNC_DISPATCH;
  function.invkind = INVOKE_FUNC;
  function.callconv = CC_STDCALL;
  function.cParams = parameters.size();
  function.lprgelemdescParam = parameters.data();
  function.elemdescFunc.tdesc.vt = MapResultType(desc);
  const HRESULT hr = type.AddFuncDesc(index, &function);
  if (SUCCEEDED(hr)) type.SetFuncAndParamNames(index, names.data(), names.size());
  return hr;
}

// Without this, some implementations of OLE count IDispatch's functions and cannot describe them.
void DeriveFromDispatch(ICreateTypeInfo& type) {
  CComPtr2<ITypeLib> standard;
  CComPtr2<ITypeInfo> dispatch;
  HREFTYPE reference = 0;
  if (SUCCEEDED(LoadTypeLibEx(L"stdole2.tlb", REGKIND_NONE, standard.Put())) &&
      SUCCEEDED(standard->GetTypeInfoOfGuid(IID_IDispatch, dispatch.Put())) &&
      SUCCEEDED(type.AddRefTypeInfo(dispatch.Get(), &reference))) {
    type.AddImplType(0, reference);
  }
}

}  // namespace

HRESULT Context::BuildTypeInfo() {
  if (pTypeInfo) return S_OK;

  // The library is never saved, so no such file comes to be.
  CComPtr2<ICreateTypeLib2> library;
  HRESULT hr = CreateTypeLib2(SYS_WIN32, L"~~TLIB~~.TMP", library.Put());
  if (FAILED(hr)) return hr;
  CComPtr2<ICreateTypeInfo> type;
  wchar_t name[] = L"Script";
  hr = library->CreateTypeInfo(name, TKIND_DISPATCH, type.Put());
  if (FAILED(hr)) return hr;
  DeriveFromDispatch(*type);

  // A procedure that OLE cannot describe is left out; the script runs without it.
  UINT count = 0;
  for (int slot = nFirstUserSlot; slot < store.Count(); ++slot) {
    ProcedureDesc* desc = store[slot].GetProcedure();
    if (!desc || !IsDescribed(*desc)) continue;
    if (SUCCEEDED(AddScriptFunction(*type, count, store[slot].nSymbol, *desc))) ++count;
  }
  hr = type->LayOut();
  return FAILED(hr) ? hr : type->QueryInterface(IID_ITypeInfo, pTypeInfo.PutVoid());
}

}  // namespace talmic
