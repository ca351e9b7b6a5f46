// Calls of functions in other libraries and in the host.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/context.h"
#include "core/vm/foreign_calls.h"
#include "core/vm/lent_value.h"
#include "platform/ansi_or_wide.h"
#include "platform/bstr.h"
#include "platform/native_call.h"

namespace talmic {
namespace {

constexpr VARTYPE kAnyType = VT_PTR;
constexpr VARTYPE kAnsiStringResult = VT_TYPEMASK;
constexpr int32_t kMaxUnsigned = 65534;
constexpr size_t kMaxParameters = 200;  // of 16 bytes at most, so they fit CallNative's page

// A text in the ANSI code page that the callee may overwrite, or replace through a reference.
class AnsiText {
 public:
  char*& Lend(Context& ctx, Variable& cell, bool takeBack) {
    m_lent = WideToAnsi(cell.ToString(ctx).View());
    const size_t room = std::max<size_t>(m_lent.size(), cell.GetFixedLength());
    std::string padded = m_lent;
    padded.resize(room);
    m_buffer = Bstr::Adopt(SysAllocStringByteLen(padded.data(), room));
    if (!m_buffer.Get()) throw std::bad_alloc();
    if (takeBack && !cell.HoldsOwnValue()) m_pCell = &cell;
    return m_pText = reinterpret_cast<char*>(m_buffer.Get());
  }

  void TakeBack(Context& ctx) {
    // A callee that puts another text in its place may have freed ours, and may own the other.
    if (m_pText != reinterpret_cast<char*>(m_buffer.Get())) m_buffer.Detach();
    // The callee saw the text as far as its first zero, so a text with a zero is changed only when
    // that part is.
    const std::string_view text = m_pText ? m_pText : "";
    if (m_pCell && text != m_lent.c_str()) m_pCell->Assign(ctx, Value::Chars(AnsiToWide(text)));
  }

 private:
  Variable* m_pCell = nullptr;
  std::string m_lent;
  Bstr m_buffer;
  char* m_pText = nullptr;
};

// The machine words of one call, and what they point at.
class NativeArguments {
 public:
  NativeArguments(Context& ctx, size_t parameterCount, bool ansi)
      : m_ctx(ctx), m_bAnsi(ansi), m_storage(parameterCount) {}

  template <typename T>
  void Push(const T& value) {
    static_assert(sizeof(T) % sizeof(uint32_t) == 0);
    const size_t start = m_words.size();
    m_words.resize(start + sizeof(T) / sizeof(uint32_t));
    std::memcpy(&m_words[start], &value, sizeof(T));
  }

  // `cell` is null for an argument that was left out.
  void PushParameter(size_t index, const Parameter& parameter, Variable* cell) {
    Storage& storage = m_storage[index];
    const bool isText = parameter.type == VT_BSTR || parameter.type == VT_LPSTR;
    if (!IsPassable(parameter.type)) return RaiseTypeMismatch();
    if (isText && cell) return PushText(parameter, *cell, storage);
    if (parameter.bByVal) return PushValue(index, parameter.type, cell, storage);
    Push(cell ? AddressOf(parameter.type, *cell, storage.value) : nullptr);
  }

  std::span<const uint32_t> Words() const { return m_words; }

  void TakeBack() {
    for (Storage& storage : m_storage) {
      storage.value.TakeBack(m_ctx);
      storage.text.TakeBack(m_ctx);
    }
  }

 private:
  struct Storage {
    LentValue value;
    AnsiText text;
    OwnedVariant copy;
  };

  static bool IsPassable(VARTYPE type) {
    constexpr VARTYPE kTypes[] = {VT_I2,      VT_BOOL,  VT_I4,          VT_INT,      VT_UINT,
                                  VT_R4,      VT_R8,    VT_DATE,        VT_BSTR,     VT_LPSTR,
                                  VT_VARIANT, kAnyType, VT_USERDEFINED, kDialogType, VT_DISPATCH};
    return (type & VT_ARRAY) || std::ranges::count(kTypes, type);
  }

  void RaiseTypeMismatch() { m_ctx.RaiseRuntimeError(RuntimeError::TypeMismatch); }

  void PushText(const Parameter& parameter, Variable& cell, Storage& storage) {
    if (!m_bAnsi) {
      // By value the callee gets the characters and may overwrite them; by reference the BSTR
      // itself, which it may also free and replace.
      BSTR* text = static_cast<BSTR*>(storage.value.Lend(m_ctx, cell, VT_BSTR));
      return parameter.bByVal ? Push(*text) : Push(text);
    }
    const bool isVariant = cell.StoredType() == VT_VARIANT;
    if (isVariant && !parameter.bByVal && !cell.HoldsOwnValue()) return RaiseTypeMismatch();
    char*& text = storage.text.Lend(m_ctx, cell, parameter.type == VT_BSTR && !isVariant);
    Push(parameter.bByVal ? static_cast<void*>(text) : &text);
  }

  void PushValue(size_t index, VARTYPE type, Variable* cell, Storage& storage) {
    const Value value = cell ? cell->Read() : Value();
    switch (type) {
      case VT_I2:
      case VT_BOOL:
        return Push<int32_t>(value.ToInteger(m_ctx));
      case VT_I4:
      case VT_INT:
        return Push(value.ToLong(m_ctx));
      case VT_UINT:
        return PushUnsigned(index, value.ToLong(m_ctx));
      case VT_R4:
        return Push(value.ToSingle(m_ctx));
      case VT_R8:
        return Push(value.ToDouble(m_ctx));
      case VT_DATE:
        return Push(value.ToDate(m_ctx));
      case VT_BSTR:
      case VT_LPSTR:
        return Push(&storage.copy.bstrVal);  // left out: zeros are the empty text in either form
      case VT_DISPATCH:
        if (cell) value.ToVariantAs(m_ctx, VT_DISPATCH, storage.copy);
        return Push(storage.copy.pdispVal);
      case VT_VARIANT:
        value.CopyToVariant(m_ctx, storage.copy);
        return Push<VARIANT>(storage.copy);
      case kDialogType:
        return Push(cell ? cell->GetDialog() : nullptr);
      case kAnyType:
        return Push(nullptr);
    }
  }

  void PushUnsigned(size_t index, int32_t value) {
    if (value < 0 || value > kMaxUnsigned) m_ctx.RaiseInvalidCall(index + 1);
    Push(value);
  }

  void* AddressOf(VARTYPE type, Variable& cell, LentValue& lent) {
    const Value value = cell.Read();
    if (type == kAnyType) type = value.type == VT_EMPTY ? VARTYPE{VT_I4} : value.type;
    if (type == VT_INT || type == VT_UINT) type = VT_I4;
    if (type == VT_BSTR) return *static_cast<BSTR*>(lent.Lend(m_ctx, cell, VT_BSTR));

    if (type == VT_USERDEFINED || type == kDialogType || (type & VT_ARRAY)) {
      if (value.IsArray() && (type & VT_ARRAY)) return cell.ArraySlot();
      if (value.type == VT_USERDEFINED && type == VT_USERDEFINED) return value.pRecord;
      if (cell.GetDialog() && type == kDialogType) return cell.GetDialog();
      RaiseTypeMismatch();
      return nullptr;
    }

    // An array's first element stands for all that follow it, so the callee gets the real one.
    if (cell.IsBound() && cell.StoredType() == type) return cell.BoundAddress();
    return lent.Lend(m_ctx, cell, type);
  }

  Context& m_ctx;
  bool m_bAnsi;
  std::vector<Storage> m_storage;
  std::vector<uint32_t> m_words;
};

void* FindInLibrary(Context& ctx, ProcedureDesc& desc) {
  if (!desc.hLibrary) {
    desc.hLibrary.reset(CallAW(ctx.bAnsi, LoadLibraryA, LoadLibraryW, desc.library.c_str()));
  }
  if (desc.hLibrary) {
    return FindExport<void*>(desc.hLibrary.get(), WideToAnsi(desc.GetAliasOrName()).c_str());
  }
  ctx.RaiseRuntimeError(RuntimeError::ErrorLoadingDll);
  return nullptr;
}

void* FindInHost(Context& ctx, const ProcedureDesc& desc) {
  FARPROC address = nullptr;
  if (ctx.pfnGetProcAddrW) {
    address = ctx.pfnGetProcAddrW(&ctx, Bstr(desc.name).Get());
  } else if (ctx.pfnGetProcAddrA) {
    address = ctx.pfnGetProcAddrA(&ctx, WideToAnsi(desc.name).c_str());
  }
  return reinterpret_cast<void*>(address);
}

bool FindAddress(Context& ctx, ProcedureDesc& desc) {
  if (desc.pfnAddress) return true;
  desc.pfnAddress =
      desc.kind == ProcedureKind::Library ? FindInLibrary(ctx, desc) : FindInHost(ctx, desc);
  if (!desc.pfnAddress) ctx.RaiseRuntimeError(RuntimeError::DllFunctionNotFound, desc.name.c_str());
  return desc.pfnAddress;
}

// The result type with the form of a text spelled out; VT_ILLEGAL for one that cannot be returned.
VARTYPE NativeResultType(VARTYPE declared, bool ansi) {
  constexpr VARTYPE kTypes[] = {VT_EMPTY,
                                VT_VOID,
                                VT_I2,
                                VT_UI1,
                                VT_I4,
                                VT_R4,
                                VT_R8,
                                VT_DATE,
                                VT_BOOL,
                                VT_DISPATCH,
                                VT_VARIANT,
                                kWideStringResult,
                                kAnsiStringResult};
  if (declared == VT_BSTR) return ansi ? kAnsiStringResult : kWideStringResult;
  if (declared == VT_LPSTR && ansi) return kAnsiStringResult;
  return std::ranges::count(kTypes, declared) ? declared : VARTYPE{VT_ILLEGAL};
}

// Takes over the text or the object that the callee returned.
void StoreResult(Context& ctx, VARTYPE type, NativeResult returned, Variable& result) {
  switch (type) {
    case VT_UI1:
      return result.Assign(ctx, Value::Integer(LOBYTE(returned.word)));
    case VT_I2:
      return result.Assign(ctx, Value::Integer(LOWORD(returned.word)));
    case VT_BOOL:
      return result.Assign(ctx, Value::Boolean(LOWORD(returned.word)));
    case VT_I4:
      return result.Assign(ctx, Value::Long(returned.word));
    case VT_R4:
      return result.Assign(ctx, Value::Single(returned.real));
    case VT_R8:
      return result.Assign(ctx, Value::Double(returned.real));
    case VT_DATE:
      return result.Assign(ctx, Value::Date(returned.real));
    case VT_DISPATCH: {
      OwnedVariant object;
      object.vt = VT_UNKNOWN;  // "As Object" does not say which of its interfaces this is
      object.punkVal = reinterpret_cast<IUnknown*>(returned.word);
      return result.FromVariant(ctx, object);
    }
    case kWideStringResult:
      return result.Assign(ctx,
                           Value::Chars(Bstr::Adopt(reinterpret_cast<BSTR>(returned.word)).View()));
    case kAnsiStringResult: {
      const Bstr text = Bstr::Adopt(reinterpret_cast<BSTR>(returned.word));
      const char* bytes = text.Get() ? reinterpret_cast<const char*>(text.Get()) : "";
      return result.Assign(ctx, Value::Chars(AnsiToWide(bytes)));
    }
    default:
      return result.Clear();
  }
}

// A Variant is returned through `variantResult`, a hidden first argument.
std::optional<NativeResult> Call(Context& ctx, const ProcedureDesc& desc, Arguments args, bool ansi,
                                 VARIANT* variantResult) {
  NativeArguments arguments(ctx, desc.params.size(), ansi);
  if (variantResult) arguments.Push(variantResult);
  if (desc.kind == ProcedureKind::Host && ctx.HasOption(TAL_OPTION_PASS_CONTEXT)) {
    arguments.Push<TalContext>(&ctx);
  }
  for (size_t i = 0; i < desc.params.size(); ++i) {
    arguments.PushParameter(i, desc.params[i], i < args.size() ? args[i] : nullptr);
    if (ctx.Failed()) return {};
  }
  const std::optional<NativeResult> returned = CallNative(desc.pfnAddress, arguments.Words());
  if (returned) {
    arguments.TakeBack();
  } else {
    ctx.RaiseError(E_FAIL, desc.name.c_str());
  }
  return returned;
}

}  // namespace

void CallDeclared(Context& ctx, ProcedureDesc& desc, Arguments args, Variable& result) {
  if (!FindAddress(ctx, desc)) return;
  const bool ansi = desc.kind == ProcedureKind::Library || !ctx.pfnGetProcAddrW;
  const VARTYPE type = NativeResultType(desc.resultType, ansi);
  if (type == VT_ILLEGAL) ctx.RaiseRuntimeError(RuntimeError::TypeMismatch);
  if (desc.params.size() > kMaxParameters) ctx.RaiseError(E_SCRIPT_TOO_MANY_PARAMETERS);
  if (ctx.Failed()) return;

  OwnedVariant variant;
  const auto returned = Call(ctx, desc, args, ansi, type == VT_VARIANT ? &variant : nullptr);
  if (!returned) return;
  if (type == VT_VARIANT) return AdoptVariant(ctx, variant, result);
  StoreResult(ctx, type, *returned, result);
}

}  // namespace talmic
