// Functions as type information describes them, and their prototypes in the language's own words.
#include "editor/window/function_info.h"

#include "platform/bstr.h"
#include "platform/com/type_info.h"
#include "platform/com/type_library.h"
#include "platform/com_ptr.h"
#include "platform/scope.h"
#include "platform/text.h"

namespace talmic {
namespace {

constexpr size_t kMaxFunctionName = 59;
constexpr size_t kMaxParameterName = 30;
constexpr size_t kMaxPrototype = 1023;
constexpr SHORT kVariableArguments = -1;

constexpr struct {
  VARTYPE type;
  const wchar_t* suffix;
} kTypeSuffixes[] = {
    {VT_I2, L" As Integer"},   {VT_I4, L" As Long"},         {VT_R4, L" As Single"},
    {VT_R8, L" As Double"},    {VT_CY, L" As Currency"},     {VT_DATE, L" As Date"},
    {VT_BSTR, L" As String"},  {VT_LPSTR, L" As String"},    {VT_DISPATCH, L" As Object"},
    {VT_BOOL, L" As Boolean"}, {VT_VARIANT, L" As Variant"}, {VT_UI1, L" As Byte"},
    {VT_VOID, L" As Any"},
};

const wchar_t* VarTypeSuffix(VARTYPE type) {
  for (const auto& entry : kTypeSuffixes) {
    if (entry.type == type) return entry.suffix;
  }
  return L"";
}

// Of a member, or of the type itself for MEMBERID_NIL.
std::wstring NameOf(ITypeInfo& type, MEMBERID member) {
  Bstr name;
  type.GetDocumentation(member, name.Put(), nullptr, nullptr, nullptr);
  return std::wstring(name.View());
}

// The function's own name and those of its parameters; empty for one that has none.
std::vector<Bstr> NamesOf(ITypeInfo& type, const FUNCDESC& function) {
  static_assert(sizeof(Bstr) == sizeof(BSTR));
  std::vector<Bstr> names(function.cParams + 1);
  UINT count;
  type.GetNames(function.memid, names.front().Put(), names.size(), &count);
  return names;
}

std::wstring FormatCallTipParam(ITypeInfo& owner, const TYPEDESC& declared,
                                std::wstring_view name) {
  const bool byRef = declared.vt == VT_PTR;
  const TYPEDESC* type = byRef ? declared.lptdesc : &declared;
  const bool isArray = byRef && type->vt == VT_SAFEARRAY;
  if (isArray) type = type->lptdesc;

  const std::wstring shown(name.substr(0, kMaxParameterName));
  if (type->vt != VT_USERDEFINED) {
    return (byRef ? L"" : L"ByVal ") + shown + (isArray ? L"()" : L"") + VarTypeSuffix(type->vt);
  }
  CComPtr2<ITypeInfo> referenced;
  if (FAILED(owner.GetRefTypeInfo(type->hreftype, referenced.Put()))) return {};
  return shown + L" As " + NameOf(*referenced, MEMBERID_NIL);
}

std::wstring FormatCallTipPrototype(ITypeInfo& owner, const FUNCDESC& function,
                                    std::wstring_view asked) {
  if (function.cParams <= 0 || function.cParamsOpt == kVariableArguments) return {};
  const std::vector<Bstr> names = NamesOf(owner, function);
  const std::wstring_view name = EqualsNoCase(names[0].View(), asked) ? names[0].View() : asked;

  std::wstring text = std::wstring(name.substr(0, kMaxFunctionName)) + L"( ";
  for (int i = 0; i < function.cParams; ++i) {
    const std::wstring parameter =
        FormatCallTipParam(owner, function.lprgelemdescParam[i].tdesc, names[i + 1].View());
    if (i > 0) text += L", ";
    text += i < function.cParams - function.cParamsOpt ? parameter : L'[' + parameter + L']';
  }
  text += L" )";
  const VARTYPE result = function.elemdescFunc.tdesc.vt;
  if (result != VT_VOID) text += VarTypeSuffix(result);
  return text.substr(0, kMaxPrototype);
}

// What `describe(type, function)` says of the function of that name; empty when there is none.
std::wstring DescribeFunction(ITypeComp* binder, std::wstring_view name, auto describe) {
  CComPtr2<ITypeInfo> type;
  DESCKIND kind = DESCKIND_NONE;
  BINDPTR bound{};
  if (!binder ||
      FAILED(binder->Bind(std::wstring(name).data(), 0, INVOKE_FUNC, type.Put(), &kind, &bound))) {
    return {};
  }
  const OnExit release([&] {
    if (kind == DESCKIND_FUNCDESC) type->ReleaseFuncDesc(bound.lpfuncdesc);
    if (kind == DESCKIND_TYPECOMP) bound.lptcomp->Release();
    if (kind == DESCKIND_VARDESC || kind == DESCKIND_IMPLICITAPPOBJ) {
      type->ReleaseVarDesc(bound.lpvardesc);
    }
  });
  return kind == DESCKIND_FUNCDESC ? describe(*type, *bound.lpfuncdesc) : std::wstring();
}

std::wstring LookupTypeCompName(ITypeComp* binder, std::wstring_view name) {
  return DescribeFunction(binder, name, [](ITypeInfo& type, const FUNCDESC& function) {
    return NameOf(type, function.memid);
  });
}

}  // namespace

std::wstring BuildCallTipText(ITypeComp* binder, std::wstring_view name) {
  return DescribeFunction(binder, name, [&](ITypeInfo& type, const FUNCDESC& function) {
    return FormatCallTipPrototype(type, function, name);
  });
}

std::wstring FindCallTip(std::wstring_view name, ITypeComp* hostFunctions) {
  const std::wstring tip = BuildCallTipText(g_pGlobalObjTypeComp, name);
  return tip.empty() ? BuildCallTipText(hostFunctions, name) : tip;
}

std::wstring FindFunctionName(std::wstring_view name, ITypeComp* hostFunctions) {
  const std::wstring found = LookupTypeCompName(g_pGlobalObjTypeComp, name);
  return found.empty() ? LookupTypeCompName(hostFunctions, name) : found;
}

std::vector<std::wstring> BuiltinNames() {
  std::vector<std::wstring> names;
  ITypeInfo* const builtins = g_pGlobalObjTypeInfo;
  for (UINT i = 0; builtins; ++i) {
    const FuncDesc function(builtins, i);
    if (FAILED(function.Status())) break;
    if (function->wFuncFlags & FUNCFLAG_FRESTRICTED) continue;  // those of IDispatch itself
    names.push_back(NameOf(*builtins, function->memid));
  }
  return names;
}

}  // namespace talmic
