// Names are found through ITypeComp, which disregards case as the language does.

#include "core/compiler/host_types.h"

#include <string>

#include "core/context.h"
#include "platform/bstr.h"
#include "platform/com/type_info.h"

namespace talmic {
namespace {

// Answers the compiler's questions about the host from its type library: constants, functions,
// record types and what the members of its objects return. Names are looked up through an
// ITypeComp, and Binding holds what was found together with the type that owns it, for as long as
// the description is in use. The results are translated to the language's own types before they
// are stored. Without a type library these lookups find nothing and raise no error. Members of the
// default object are asked for through its own ITypeComp, or by IDispatch if it has none.
constexpr int kLibraryItself = -1;
constexpr WORD kAnyInvokeKind = 0;

ULONG HashOf(const wchar_t* name) {
  return LHashValOfNameSys(SYS_WIN32, LOCALE_SYSTEM_DEFAULT, name);
}

// What a name is to an ITypeComp. Owns the description that comes with it.
class Binding {
 public:
  Binding(ITypeComp* binder, const wchar_t* name, WORD invokeKinds = kAnyInvokeKind) {
    // No binder counts as a name that was not found: the status stays S_OK and the kind
    // DESCKIND_NONE, so Function, Datum and Type give null.
    if (!binder) return;
    // Bind takes a pointer to writable characters, hence the copy.
    std::wstring writable = name;
    m_hr = binder->Bind(writable.data(), HashOf(name), invokeKinds, m_pOwner.Put(), &m_kind, &m_to);
    if (FAILED(m_hr)) m_kind = DESCKIND_NONE;
  }
  Binding(const Binding&) = delete;
  ~Binding() {
    // Each kind is given back in its own way. Function and variable descriptions must go to the
    // ITypeInfo that lent them, which is why m_pOwner is held until after this.
    if (m_kind == DESCKIND_TYPECOMP) m_to.lptcomp->Release();
    if (m_kind == DESCKIND_FUNCDESC) m_pOwner->ReleaseFuncDesc(m_to.lpfuncdesc);
    if (m_kind == DESCKIND_VARDESC || m_kind == DESCKIND_IMPLICITAPPOBJ) {
      m_pOwner->ReleaseVarDesc(m_to.lpvardesc);
    }
  }

  HRESULT Status() const { return m_hr; }
  // Valid only when Function or Datum has given a description, as there is no owner otherwise.
  ITypeInfo& Owner() const { return *m_pOwner; }
  const FUNCDESC* Function() const {
    return m_kind == DESCKIND_FUNCDESC ? m_to.lpfuncdesc : nullptr;
  }
  const VARDESC* Datum() const { return m_kind == DESCKIND_VARDESC ? m_to.lpvardesc : nullptr; }

  // Of a function's result or of a datum; null for anything else.
  const TYPEDESC* Type() const {
    if (Function()) return &Function()->elemdescFunc.tdesc;
    return Datum() ? &Datum()->elemdescVar.tdesc : nullptr;
  }

 private:
  HRESULT m_hr = S_OK;
  DESCKIND m_kind = DESCKIND_NONE;
  BINDPTR m_to{};
  CComPtr2<ITypeInfo> m_pOwner;
};

CComPtr2<ITypeComp> LibraryBinder(Context& ctx) {
  CComPtr2<ITypeComp> binder;
  if (ctx.pTypeLib) ctx.pTypeLib->GetTypeComp(binder.Put());
  return binder;
}

TYPEKIND KindOf(ITypeInfo* type) {
  // TKIND_MAX stands for no type or one that cannot be read. It equals no real kind, so callers
  // can compare without testing for null.
  if (!type) return TKIND_MAX;
  const TypeAttr attributes(type);
  return SUCCEEDED(attributes.Status()) ? attributes->typekind : TKIND_MAX;
}

// The type that a description of `owner` refers to by name, or null.
CComPtr2<ITypeInfo> ReferredType(ITypeInfo& owner, const TYPEDESC& desc) {
  CComPtr2<ITypeInfo> type;
  if (desc.vt == VT_USERDEFINED) owner.GetRefTypeInfo(desc.hreftype, type.Put());
  return type;
}

// An enumeration is a Long to the language.
VARTYPE PlainType(ITypeInfo& owner, const TYPEDESC& desc) {
  // Anything but an enumeration keeps its own vt. A record thus stays VT_USERDEFINED, which
  // ImportField turns down.
  return KindOf(ReferredType(owner, desc).Get()) == TKIND_ENUM ? VARTYPE{VT_I4} : desc.vt;
}

CComPtr2<ITypeInfo> WithoutAlias(CComPtr2<ITypeInfo> type) {
  // Takes off one alias, such as the typedef of a struct. The result is null when the alias stands
  // for a built-in type, which has no ITypeInfo.
  if (KindOf(type.Get()) != TKIND_ALIAS) return type;
  const TypeAttr attributes(type.Get());
  return SUCCEEDED(attributes.Status()) ? ReferredType(*type, attributes->tdescAlias) : nullptr;
}

HRESULT ImportField(Context& ctx, ITypeInfo& record, UINT index, TypeDesc& type) {
  const VarDesc field(&record, index);
  if (FAILED(field.Status())) return field.Status();
  Bstr name;
  const HRESULT hr = record.GetDocumentation(field->memid, name.Put(), nullptr, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  const SymbolRecord* symbol = ctx.InternSymbol(name.View(), Token::Ident);
  if (!symbol) return ctx.Status();

  const VARTYPE fieldType = PlainType(record, field->elemdescVar.tdesc);
  if (fieldType == VT_USERDEFINED ||
      FAILED(type.AddMember({.nSymbol = symbol->nSelf, .type = fieldType}))) {
    return HRESULT_FROM_WIN32(ERROR_UNSUPPORTED_TYPE);
  }
  return S_OK;
}

Parameter ImportParameter(ITypeInfo& module, const TYPEDESC& desc, const Bstr& name) {
  // A pointer means ByRef, and the type is then that of what it points to: a pointer to VT_I4
  // becomes a ByRef Long, a bare VT_I4 a ByVal one.
  Parameter parameter{.bByVal = desc.vt != VT_PTR, .name = std::wstring(name.View())};
  const TYPEDESC& value = parameter.bByVal ? desc : *desc.lptdesc;
  const bool isArray = !parameter.bByVal && value.vt == VT_SAFEARRAY;
  // The element type of a SAFEARRAY lies one description deeper; a ByRef array of VT_I4 becomes
  // VT_I4 | VT_ARRAY.
  parameter.type = isArray ? value.lptdesc->vt | VT_ARRAY : PlainType(module, value);
  return parameter;
}

VARTYPE ImportResultType(ITypeInfo& module, const TYPEDESC& desc) {
  if (desc.vt == VT_BSTR) return kWideStringResult;
  return desc.vt == VT_INT ? VARTYPE{VT_I4} : PlainType(module, desc);
}

// The function's name and its parameters', as far as they are known.
std::vector<Bstr> NamesOf(ITypeInfo& module, const FUNCDESC& function) {
  // The function's own name comes first, so parameter i has its name at i + 1. GetNames may give
  // fewer names than asked for; the rest stay empty.
  std::vector<Bstr> names(function.cParams + 1);
  std::vector<BSTR> lent(names.size());
  UINT count = 0;
  if (FAILED(module.GetNames(function.memid, lent.data(), lent.size(), &count))) return names;
  // Adopt takes over each string that GetNames allocated, so that the Bstr frees it.
  for (UINT i = 0; i < count; ++i) names[i] = Bstr::Adopt(lent[i]);
  return names;
}

CComPtr2<ITypeComp> BinderOfResult(ITypeInfo& owner, const TYPEDESC* desc) {
  while (desc->vt == VT_PTR || desc->vt == VT_SAFEARRAY) desc = desc->lptdesc;
  // Pointers and arrays have been taken off, so an array of objects leads to the members of its
  // elements. The result is null for anything that is not an interface.
  const CComPtr2<ITypeInfo> type = ReferredType(owner, *desc);
  const TYPEKIND kind = KindOf(type.Get());
  CComPtr2<ITypeComp> binder;
  if (kind == TKIND_DISPATCH || kind == TKIND_INTERFACE) type->GetTypeComp(binder.Put());
  return binder;
}

}  // namespace

bool IsHostLibrary(Context& ctx, const wchar_t* name) {
  Bstr own;
  return ctx.pTypeLib &&
         SUCCEEDED(ctx.pTypeLib->GetDocumentation(kLibraryItself, own.Put(), nullptr, nullptr,
                                                  nullptr)) &&
         own.View() == name;
}

CComPtr2<ITypeInfo> FindHostType(Context& ctx, const wchar_t* name) {
  CComPtr2<ITypeInfo> type;
  if (const CComPtr2<ITypeComp> binder = LibraryBinder(ctx)) {
    CComPtr2<ITypeComp> reserved;
    // The temporary string lives until the call is over, which is as long as BindType needs it.
    binder->BindType(std::wstring(name).data(), HashOf(name), type.Put(), reserved.Put());
  }
  return type;
}

bool CanCreateInstance(ITypeInfo& type) {
  CComPtr2<IDispatch> instance;
  // Really creates an object and releases it at once, so the host's class runs its start-up code
  // for each call.
  return SUCCEEDED(type.CreateInstance(nullptr, IID_IDispatch, instance.PutVoid()));
}

std::optional<Value> FindHostConstant(Context& ctx, const wchar_t* name) {
  const Binding binding(LibraryBinder(ctx).Get(), name);
  const VARDESC* datum = binding.Datum();
  // Only members of enumerations count. Constants that a module of the library declares are not
  // found here.
  if (!datum || datum->varkind != VAR_CONST || KindOf(&binding.Owner()) != TKIND_ENUM) {
    return std::nullopt;
  }
  const VARIANT& value = *datum->lpvarValue;
  // VT_I2 becomes an Integer, and every other type is read as a Long. The value is copied out
  // before the binding gives the description back.
  return value.vt == VT_I2 ? Value::Integer(value.iVal) : Value::Long(value.lVal);
}

const TypeDesc* ImportHostRecordType(Context& ctx, const SymbolRecord& name) {
  const CComPtr2<ITypeInfo> record = WithoutAlias(FindHostType(ctx, name.pszName));
  // Null without an error means that the name is no record, so the caller can look elsewhere. Null
  // after a failed Check means that an error has been raised.
  if (KindOf(record.Get()) != TKIND_RECORD) return nullptr;
  if (const TypeDesc* imported = ctx.store.FindTypeDesc(name.nSelf)) return imported;

  const TypeAttr attributes(record.Get());
  if (!ctx.Check(attributes.Status())) return nullptr;
  // Filled in as a local and stored only once every field is imported. Otherwise a failure halfway
  // would leave an incomplete type for FindTypeDesc to find.
  TypeDesc type;
  type.nSymbol = name.nSelf;
  for (UINT i = 0; i < attributes->cVars; ++i) {
    if (!ctx.Check(ImportField(ctx, *record, i, type))) return nullptr;
  }
  return &(ctx.store.NewTypeDesc(name.nSelf) = type);
}

void ImportHostFunction(Context& ctx, ProcedureDesc& desc) {
  const Binding binding(LibraryBinder(ctx).Get(), desc.name.c_str());
  const FUNCDESC* function = binding.Function();
  // Leaves the description untouched if the library has no such function in a module.
  if (!function || function->funckind != FUNC_STATIC) return;

  ITypeInfo& module = binding.Owner();
  Bstr library, entry;
  WORD ordinal = 0;
  module.GetDllEntry(function->memid, function->invkind, library.Put(), entry.Put(), &ordinal);
  // A function whose entry names no DLL is one that the host itself provides.
  desc.kind = library.View().empty() ? ProcedureKind::Host : ProcedureKind::Library;
  desc.library = library.View();
  desc.alias = entry.View();
  desc.resultType = ImportResultType(module, function->elemdescFunc.tdesc);
  const std::vector<Bstr> names = NamesOf(module, *function);
  // Parameters are appended, so the description has to come without any.
  for (int i = 0; i < function->cParams; ++i) {
    desc.params.push_back(
        ImportParameter(module, function->lprgelemdescParam[i].tdesc, names[i + 1]));
  }
}

bool IsDefaultDispatchMember(Context& ctx, const SymbolRecord& name) {
  if (!ctx.pDefaultDispatch || ctx.Failed()) return false;
  if (ctx.pDefaultTypeComp) {
    CComPtr2<ITypeComp> result;
    const HRESULT hr = BindMemberType(*ctx.pDefaultTypeComp, name.pszName, result);
    // An unknown member is an ordinary no. Any other failure is raised by Check and also gives
    // false.
    return hr != DISP_E_MEMBERNOTFOUND && ctx.Check(hr, name.pszName);
  }
  std::wstring writable = name.pszName;
  wchar_t* names = writable.data();
  DISPID dispid = DISPID_UNKNOWN;
  const HRESULT hr =
      ctx.pDefaultDispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_SYSTEM_DEFAULT, &dispid);
  return SUCCEEDED(hr) && dispid != DISPID_UNKNOWN;
}

HRESULT BindMemberType(ITypeComp& binder, const wchar_t* name, CComPtr2<ITypeComp>& result) {
  // Asks first for a way to read the member, since only that has a result whose members can
  // follow.
  const Binding readable(&binder, name, INVOKE_FUNC | INVOKE_PROPERTYGET);
  if (readable.Type()) {
    result = BinderOfResult(readable.Owner(), readable.Type());
    return S_OK;
  }
  // Accepts any kind of access, so a property that can only be set still counts as a member. The
  // result is then left as the caller passed it.
  const Binding any(&binder, name);
  if (FAILED(any.Status())) return any.Status();
  return any.Type() ? S_OK : DISP_E_MEMBERNOTFOUND;
}

}  // namespace talmic
