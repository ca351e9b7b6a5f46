// The exports that read, write and bind a script's variables.

#include <algorithm>

#include "core/host_values.h"
#include "host/boundary.h"

namespace talmic {
namespace {

// Runs `body(ctx, cell)` on the named variable, provided the export's other arguments pass.
template <typename Body>
HRESULT WithVariable(TalContext handle, HostText name, Probes probes, Body body) {
  return WithText(handle, name, probes, [&](Context& ctx, const std::wstring& wideName) {
    Variable* cell = FindVariable(ctx, wideName);
    return cell ? body(ctx, *cell) : DISP_E_UNKNOWNNAME;
  });
}

template <auto MakeValue, typename Number>
HRESULT SetNumber(TalContext handle, HostText name, Number number) {
  return WithVariable(handle, name, {}, [&](Context& ctx, Variable& cell) {
    return SetValue(ctx, cell, MakeValue(number));
  });
}

template <auto Convert, typename Number>
HRESULT GetNumber(TalContext handle, HostText name, Number* out) {
  return WithVariable(handle, name, {Out(out)}, [&](Context& ctx, const Variable& cell) {
    *out = (cell.Read().*Convert)(ctx);
    return ctx.Status();
  });
}

HRESULT SetString(TalContext handle, HostText name, HostText text) {
  return WithVariable(
      handle, name, {text ? S_OK : E_INVALIDARG},
      [&](Context& ctx, Variable& cell) { return SetValue(ctx, cell, Value::Chars(text.Wide())); });
}

HRESULT SetVariant(TalContext handle, HostText name, const VARIANT& value) {
  return WithVariable(handle, name, {Probe().Variant(value)}, [&](Context& ctx, Variable& cell) {
    return SetVariantValue(ctx, cell, value);
  });
}

HRESULT GetVariant(TalContext handle, HostText name, VARIANT* out) {
  return WithVariable(handle, name, {InOutVariant(out)}, [&](Context& ctx, const Variable& cell) {
    return GetVariantValue(ctx, cell, *out);
  });
}

// The subscripts of an element of `array`, and the value to be put there or the room for one.
HRESULT ProbeElement(const SAFEARRAY* array, const LONG* indexes, const void* value, bool put) {
  Probe probe;
  if (!array) return S_OK;  // left to the access, which refuses it
  if (!probe.CanRead(indexes, array->cDims * sizeof *indexes)) return E_INVALIDARG;
  if (put) return probe.Element(*array, value);
  return probe.CanWrite(value, array->cbElements) ? S_OK : E_INVALIDARG;
}

template <auto Access, bool kPut>
HRESULT AccessElement(TalContext handle, HostText name, LONG* indexes, void* value) {
  return WithVariable(handle, name, {}, [&](Context&, const Variable& cell) {
    const HRESULT hr = ProbeElement(cell.GetArray(), indexes, value, kPut);
    return FAILED(hr) ? hr : Access(cell, indexes, value);
  });
}

template <auto BindVar, typename T>
HRESULT Bind(TalContext handle, HostText name, T* storage) {
  return WithVariable(handle, name, {Storage(storage)},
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
HRESULT GetText(TalContext handle, HostText name, Char* buffer, int size, Cut cut) {
  return WithText(handle, name, {Buffer(buffer, size)},
                  [&](Context& ctx, const std::wstring& expression) {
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
  return WithText(handle, name, {buffer ? S_OK : E_INVALIDARG},
                  [](Context&, const std::wstring&) { return E_FAIL; });
}

// The buffer holds the global's characters and a terminator.
HRESULT WINAPI talSetGlobalFixedStringRefW(TalContext handle, const wchar_t* name,
                                           wchar_t* buffer) {
  return WithVariable(handle, name, {buffer ? S_OK : E_INVALIDARG},
                      [&](Context& ctx, Variable& cell) {
                        const int length = cell.GetFixedLength();
                        const HRESULT hr = length ? Buffer(buffer, length + 1) : S_OK;
                        return FAILED(hr) ? hr : BindFixedStringVar(ctx, cell, buffer);
                      });
}

HRESULT WINAPI talSetGlobalStringVarA(TalContext handle, const char* name, const char* text) {
  return SetString(handle, name, text);
}

HRESULT WINAPI talSetGlobalStringVarW(TalContext handle, const wchar_t* name, const wchar_t* text) {
  return SetString(handle, name, text);
}

HRESULT WINAPI talSetGlobalObjectVarA(TalContext handle, const char* name, IDispatch* object) {
  const Probes probes = {OptionalObject(object, kDispatchMethods)};
  return WithText(handle, name, probes, [&](Context& ctx, const std::wstring& wideName) {
    SymbolRecord* symbol = ctx.symbols.Lookup(wideName);
    return symbol ? SetObjectValue(ctx, *symbol, object) : DISP_E_UNKNOWNNAME;
  });
}

HRESULT WINAPI talSetGlobalObjectVarW(TalContext handle, const wchar_t* name, IDispatch* object) {
  const Probes probes = {OptionalObject(object, kDispatchMethods)};
  return WithText(handle, name, probes, [&](Context& ctx, const std::wstring& wideName) {
    SymbolRecord* symbol = ctx.symbols.Intern(wideName, Token::DeclaredObjName);
    return symbol ? SetObjectValue(ctx, *symbol, object) : E_SCRIPT_SYMBOL_TABLE_FULL;
  });
}

HRESULT WINAPI talSetGlobalArrayElementA(TalContext handle, const char* name, LONG* indexes,
                                         void* value) {
  return AccessElement<PutArrayElement, true>(handle, name, indexes, value);
}

HRESULT WINAPI talSetGlobalArrayElementW(TalContext handle, const wchar_t* name, LONG* indexes,
                                         void* value) {
  return AccessElement<PutArrayElement, true>(handle, name, indexes, value);
}

HRESULT WINAPI talGetGlobalArrayElementA(TalContext handle, const char* name, LONG* indexes,
                                         void* value) {
  return AccessElement<GetArrayElement, false>(handle, name, indexes, value);
}

HRESULT WINAPI talGetGlobalArrayElementW(TalContext handle, const wchar_t* name, LONG* indexes,
                                         void* value) {
  return AccessElement<GetArrayElement, false>(handle, name, indexes, value);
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
  const HostText text(name);
  const bool isName = text && IsCharAlphaA(name[0]);
  return GetText(handle, isName ? text : HostText(), buffer, size, Cut::Terminated);
}

HRESULT WINAPI talGetVarValueStringW(TalContext handle, const wchar_t* name, wchar_t* buffer,
                                     int size) {
  return GetText(handle, name, buffer, size, Cut::Terminated);
}
