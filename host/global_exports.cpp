// The exports that read, write and bind a script's variables.

#include <algorithm>

#include "core/host_values.h"
#include "host/boundary.h"

namespace talmic {
namespace {

// Runs `body(ctx, cell)` on the named variable, provided the export's other arguments are there.
template <typename Body>
HRESULT WithVariable(TalContext handle, HostText name, bool hasArguments, Body body) {
  return WithText(handle, name, [&](Context& ctx, const std::wstring& wideName) -> HRESULT {
    if (!hasArguments) return E_INVALIDARG;
    Variable* cell = FindVariable(ctx, wideName);
    return cell ? body(ctx, *cell) : DISP_E_UNKNOWNNAME;
  });
}

template <auto MakeValue, typename Number>
HRESULT SetNumber(TalContext handle, HostText name, Number number) {
  return WithVariable(handle, name, true, [&](Context& ctx, Variable& cell) {
    return SetValue(ctx, cell, MakeValue(number));
  });
}

template <auto Convert, typename Number>
HRESULT GetNumber(TalContext handle, HostText name, Number* out) {
  return WithVariable(handle, name, out, [&](Context& ctx, const Variable& cell) {
    *out = (cell.Read().*Convert)(ctx);
    return ctx.Status();
  });
}

HRESULT SetString(TalContext handle, HostText name, HostText text) {
  return WithVariable(handle, name, bool(text), [&](Context& ctx, Variable& cell) {
    return SetValue(ctx, cell, Value::Chars(text.Wide()));
  });
}

HRESULT SetVariant(TalContext handle, HostText name, const VARIANT& value) {
  return WithVariable(handle, name, true, [&](Context& ctx, Variable& cell) {
    return SetVariantValue(ctx, cell, value);
  });
}

HRESULT GetVariant(TalContext handle, HostText name, VARIANT* out) {
  return WithVariable(handle, name, out, [&](Context& ctx, const Variable& cell) {
    return GetVariantValue(ctx, cell, *out);
  });
}

template <auto Access>
HRESULT AccessElement(TalContext handle, HostText name, LONG* indexes, void* value) {
  return WithVariable(handle, name, true,
                      [&](Context&, const Variable& cell) { return Access(cell, indexes, value); });
}

// Only an object can be unbound, by binding it to null.
template <auto BindVar, typename Storage>
HRESULT Bind(TalContext handle, HostText name, Storage* storage) {
  const bool hasStorage = storage || std::is_same_v<Storage, IDispatch*>;
  return WithVariable(handle, name, hasStorage,
                      [&](Context& ctx, Variable& cell) { return BindVar(ctx, cell, storage); });
}

// Copies as strncpy does, and says whether there was room for a terminator.
template <typename Char>
bool CopyPadded(const std::basic_string<Char>& text, Char* buffer, size_t size) {
  std::fill(buffer + text.copy(buffer, size), buffer + size, Char());
  return text.size() < size;
}

bool CopyText(const std::wstring& text, wchar_t* buffer, size_t size) {
  return CopyPadded(text, buffer, size);
}

bool CopyText(const std::wstring& text, char* buffer, size_t size) {
  return CopyPadded(WideToAnsi(text), buffer, size);
}

enum class Cut { Silently, Terminated };

template <typename Char>
HRESULT GetText(TalContext handle, const Char* name, Char* buffer, int size, Cut cut) {
  return WithText(handle, name, [&](Context& ctx, const std::wstring& expression) {
    if (!buffer || size < 1) return E_INVALIDARG;
    const auto text = GetVariableText(ctx, expression);
    buffer[0] = Char();
    if (!text) return E_INVALIDARG;
    if (CopyText(*text, buffer, size) || cut == Cut::Silently) return S_OK;
    buffer[size - 1] = Char();
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  });
}

}  // namespace
}  // namespace talmic

using namespace talmic;

// Defines the ANSI and the wide form of an export that takes one argument after the name.
#define EXPORT_PAIR(Export, Argument, Body)                                             \
  HRESULT WINAPI Export##A(TalContext handle, const char* name, Argument argument) {    \
    return Body(handle, name, argument);                                                \
  }                                                                                     \
  HRESULT WINAPI Export##W(TalContext handle, const wchar_t* name, Argument argument) { \
    return Body(handle, name, argument);                                                \
  }

EXPORT_PAIR(talSetGlobalIntegerVar, short, SetNumber<Value::Integer>)
EXPORT_PAIR(talSetGlobalBooleanVar, VARIANT_BOOL, SetNumber<Value::Integer>)
EXPORT_PAIR(talSetGlobalLongVar, LONG, SetNumber<Value::Long>)
EXPORT_PAIR(talSetGlobalSingleVar, float, SetNumber<Value::Single>)
EXPORT_PAIR(talSetGlobalDoubleVar, double, SetNumber<Value::Double>)
EXPORT_PAIR(talSetGlobalVariantVar, VARIANT, SetVariant)

EXPORT_PAIR(talGetGlobalIntegerVar, short*, GetNumber<&Value::ToInteger>)
EXPORT_PAIR(talGetGlobalBooleanVar, VARIANT_BOOL*, GetNumber<&Value::ToInteger>)
EXPORT_PAIR(talGetGlobalLongVar, LONG*, GetNumber<&Value::ToLong>)
EXPORT_PAIR(talGetGlobalSingleVar, float*, GetNumber<&Value::ToSingle>)
EXPORT_PAIR(talGetGlobalDoubleVar, double*, GetNumber<&Value::ToDouble>)
EXPORT_PAIR(talGetGlobalVariantVar, VARIANT*, GetVariant)

EXPORT_PAIR(talSetGlobalIntegerRef, short*, Bind<BindShortVar>)
EXPORT_PAIR(talSetGlobalBooleanRef, VARIANT_BOOL*, Bind<BindShortVar>)
EXPORT_PAIR(talSetGlobalLongRef, LONG*, Bind<BindLongVar>)
EXPORT_PAIR(talSetGlobalSingleRef, float*, Bind<BindSingleVar>)
EXPORT_PAIR(talSetGlobalDoubleRef, double*, Bind<BindDoubleVar>)
EXPORT_PAIR(talSetGlobalStringRef, BSTR*, Bind<BindStringVar>)
EXPORT_PAIR(talSetGlobalObjectRef, IDispatch**, Bind<BindObjectVar>)
EXPORT_PAIR(talSetGlobalVariantRef, VARIANT*, Bind<BindVariantVar>)
EXPORT_PAIR(talSetGlobalArrayRef, SAFEARRAY**, Bind<BindArrayVar>)

HRESULT WINAPI talSetGlobalFixedStringRefA(TalContext handle, const char* name, char* buffer) {
  return WithContext(handle, [&](Context&) { return name && buffer ? E_FAIL : E_INVALIDARG; });
}

HRESULT WINAPI talSetGlobalFixedStringRefW(TalContext handle, const wchar_t* name,
                                           wchar_t* buffer) {
  return Bind<BindFixedStringVar>(handle, name, buffer);
}

HRESULT WINAPI talSetGlobalStringVarA(TalContext handle, const char* name, const char* text) {
  return SetString(handle, name, text);
}

HRESULT WINAPI talSetGlobalStringVarW(TalContext handle, const wchar_t* name, const wchar_t* text) {
  return SetString(handle, name, text);
}

HRESULT WINAPI talSetGlobalObjectVarA(TalContext handle, const char* name, IDispatch* object) {
  return WithText(handle, name, [&](Context& ctx, const std::wstring& wideName) {
    SymbolRecord* symbol = ctx.symbols.Lookup(wideName);
    return symbol ? SetObjectValue(ctx, *symbol, object) : DISP_E_UNKNOWNNAME;
  });
}

HRESULT WINAPI talSetGlobalObjectVarW(TalContext handle, const wchar_t* name, IDispatch* object) {
  return WithText(handle, name, [&](Context& ctx, const std::wstring& wideName) {
    SymbolRecord* symbol = ctx.symbols.Intern(wideName, Token::DeclaredObjName);
    return symbol ? SetObjectValue(ctx, *symbol, object) : E_SCRIPT_SYMBOL_TABLE_FULL;
  });
}

HRESULT WINAPI talSetGlobalArrayElementA(TalContext handle, const char* name, LONG* indexes,
                                         void* value) {
  return AccessElement<PutArrayElement>(handle, name, indexes, value);
}

HRESULT WINAPI talSetGlobalArrayElementW(TalContext handle, const wchar_t* name, LONG* indexes,
                                         void* value) {
  return AccessElement<PutArrayElement>(handle, name, indexes, value);
}

HRESULT WINAPI talGetGlobalArrayElementA(TalContext handle, const char* name, LONG* indexes,
                                         void* value) {
  return AccessElement<GetArrayElement>(handle, name, indexes, value);
}

HRESULT WINAPI talGetGlobalArrayElementW(TalContext handle, const wchar_t* name, LONG* indexes,
                                         void* value) {
  return AccessElement<GetArrayElement>(handle, name, indexes, value);
}

HRESULT WINAPI talGetGlobalStringVarA(TalContext handle, const char* name, char* buffer, int size) {
  return GetText(handle, name, buffer, size, Cut::Silently);
}

HRESULT WINAPI talGetGlobalStringVarW(TalContext handle, const wchar_t* name, wchar_t* buffer,
                                      int size) {
  return GetText(handle, name, buffer, size, Cut::Silently);
}

// A name that does not begin with a letter is refused like a missing one.
HRESULT WINAPI talGetVarValueStringA(TalContext handle, const char* name, char* buffer, int size) {
  const bool isName = name && IsCharAlphaA(name[0]);
  return GetText(handle, isName ? name : nullptr, buffer, size, Cut::Terminated);
}

HRESULT WINAPI talGetVarValueStringW(TalContext handle, const wchar_t* name, wchar_t* buffer,
                                     int size) {
  return GetText(handle, name, buffer, size, Cut::Terminated);
}
