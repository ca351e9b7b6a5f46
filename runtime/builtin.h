// A built-in is an ordinary function. Its C++ signature is the one that scripts see: the adapter
// here converts a call's arguments by the parameters' types and stores what the function returns.
//
//     int16_t Sgn(double x);
//     Define<Sgn>(L"Sgn", 1)
//
// A first parameter of type Context& or BuiltinCall& is not the script's; the latter also reaches
// arguments beyond the declared ones. An argument that was left out arrives as zero, the empty text
// or null, or as an empty std::optional. A function that has raised an error returns anything.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/context.h"
#include "core/values/number_text.h"
#include "core/vm/fast_cell.h"
#include "core/vm/lent_value.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"

namespace talmic {

// A Long that must lie between 0 and kMaxCount.
using Count = unsigned;
constexpr Count kMaxCount = 65'534;

// A Date, as distinct from a Double.
struct OleDate {
  DATE value = 0;
};

// A dialog variable; the cell is null when the argument was left out.
struct DialogBlock {
  Variable* cell = nullptr;
};

// The type of a parameter that takes any argument unconverted.
constexpr VARTYPE kAnyType = 255;

// --- Parameters

// Holds what a parameter of type T receives, for the time of the call. Load is only called for an
// argument that was given, and raises when it does not convert. Where there is a LoadDirectly, it
// takes what needs no conversion, without a call, or answers false.
template <typename T>
struct Argument;

template <typename T, VARTYPE Type>
struct PlainArgument {
  static constexpr VARTYPE kType = Type;
  T value{};
};

template <typename T, VARTYPE Type, auto Convert>
struct ConvertedArgument : PlainArgument<T, Type> {
  void Load(BuiltinCall& call, size_t index) {
    this->value = T{(call.args[index]->Read().*Convert)(call.ctx)};
  }
};

// A Boolean or a number of a simple type other than Byte or Currency, as the general path takes it
// for a Double.
inline bool LoadNumber(FastCell cell, double& value) {
  if (cell.IsWholeOrBoolean()) return value = cell.Whole(), true;
  if (cell.Type() == VT_R4) return value = cell.Single(), true;
  return (cell.Type() == VT_R8 || cell.Type() == VT_DATE) && (value = cell.Real(), true);
}

// A text of a plain number, which converts alike on every path. Out of line, so that loading a
// number stays small enough to be inlined.
[[gnu::noinline]] inline bool LoadNumberText(FastCell cell, double& value) {
  std::wstring_view text;
  if (!cell.GetText(text)) return false;
  const std::optional<double> x = ParsePlainNumber(text);
  return x && (value = *x, true);
}

// Such a number, or a text of a plain one.
inline bool LoadDouble(FastCell cell, double& value) {
  return LoadNumber(cell, value) || LoadNumberText(cell, value);
}

// Either, rounded to a Long as the general path rounds it, halves away from zero; false where it
// overflows.
inline bool LoadLong(FastCell cell, int32_t& value) {
  if (cell.IsWhole()) return value = cell.Whole(), true;
  double x;
  if (!LoadDouble(cell, x)) return false;
  const double moved = x < 0 ? x - 0.5 : x + 0.5;
  if (!(moved > INT32_MIN - 1.0 && moved < INT32_MAX + 1.0)) return false;
  value = static_cast<int32_t>(moved);
  return true;
}

template <>
struct Argument<int16_t> : ConvertedArgument<int16_t, VT_I2, &Value::ToInteger> {
  bool LoadDirectly(FastCell cell) {
    int32_t n;
    return LoadLong(cell, n) && (value = n) == n;
  }
};

// A Boolean is passed as an Integer.
template <>
struct Argument<bool> : PlainArgument<bool, VT_BOOL> {
  void Load(BuiltinCall& call, size_t index) { value = call.args[index]->ToInteger(call.ctx); }

  bool LoadDirectly(FastCell cell) {
    Argument<int16_t> integer;
    return integer.LoadDirectly(cell) && (value = integer.value != 0, true);
  }
};

template <>
struct Argument<int32_t> : ConvertedArgument<int32_t, VT_I4, &Value::ToLong> {
  bool LoadDirectly(FastCell cell) { return LoadLong(cell, value); }
};

template <>
struct Argument<float> : ConvertedArgument<float, VT_R4, &Value::ToSingle> {
  bool LoadDirectly(FastCell cell) {
    double x;
    return LoadDouble(cell, x) && std::fabs(x) <= FLT_MAX && (value = x, true);
  }
};
template <>
struct Argument<double> : ConvertedArgument<double, VT_R8, &Value::ToDouble> {
  bool LoadDirectly(FastCell cell) { return LoadDouble(cell, value); }
};

template <>
struct Argument<OleDate> : ConvertedArgument<OleDate, VT_DATE, &Value::ToDate> {
  bool LoadDirectly(FastCell cell) {
    return LoadNumber(cell, value.value) && IsDay(value.value);  // a text may name a day
  }
};

template <>
struct Argument<Count> : PlainArgument<Count, VT_UINT> {
  void Load(BuiltinCall& call, size_t index) {
    value = call.args[index]->ToLong(call.ctx);
    if (value > kMaxCount) call.ctx.RaiseInvalidCall(index + 1);
  }

  bool LoadDirectly(FastCell cell) {
    value = cell.Whole();
    return cell.IsWhole() && value <= kMaxCount;
  }
};

// A copy with a terminator: for Windows, and for a function during which the script may run.
template <>
struct Argument<std::wstring> : PlainArgument<std::wstring, VT_BSTR> {
  void Load(BuiltinCall& call, size_t index) {
    value = call.args[index]->ToString(call.ctx).View();
  }
};

// A text that Windows takes as a name: of a file, a folder, a program, an object or a page. Windows
// reads a name up to its first NUL, so a text that holds one would name something else; it is
// refused as a bad file name, and the function is not called.
struct SystemName {
  const wchar_t* c_str() const { return text.c_str(); }
  std::wstring text;
};

// Whether Windows would read all of the text as the name.
inline bool IsWholeName(std::wstring_view text) { return text.find(L'\0') == text.npos; }

template <>
struct Argument<SystemName> : PlainArgument<SystemName, VT_BSTR> {
  void Load(BuiltinCall& call, size_t index) {
    value.text = call.args[index]->ToString(call.ctx).View();
    if (!IsWholeName(value.text)) call.ctx.RaiseRuntimeError(RuntimeError::BadFileNameOrNumber);
  }
};

// A String's own characters, for a function that only computes.
template <>
struct Argument<std::wstring_view> : PlainArgument<std::wstring_view, VT_BSTR> {
  // The arguments before this one are loaded after it. An object among them may run any code for
  // its default property, so then the text is copied.
  void Load(BuiltinCall& call, size_t index) {
    text = call.args[index]->ToString(call.ctx);
    for (const Variable* earlier : call.args.first(index)) {
      if (earlier->GetCurrentType() == VT_DISPATCH) text = Text(text->Copy());
    }
    value = text->View();
  }

  bool LoadDirectly(FastCell cell) { return cell.GetText(value); }

  std::optional<Text> text;
};

template <>
struct Argument<OwnedVariant> : PlainArgument<OwnedVariant, VT_VARIANT> {
  void Load(BuiltinCall& call, size_t index) {
    call.args[index]->Read().CopyToVariant(call.ctx, value);
  }
};

// Like a view, a Value is only good in first place and for a function that only computes.
template <>
struct Argument<Value> : PlainArgument<Value, kAnyType> {
  void Load(BuiltinCall& call, size_t index) { value = call.args[index]->Read(); }
  bool LoadDirectly(FastCell cell) { return value = cell.Cell().Read(), true; }
};

template <>
struct Argument<Variable*> : PlainArgument<Variable*, kAnyType> {
  void Load(BuiltinCall& call, size_t index) { value = call.args[index]; }
  bool LoadDirectly(FastCell cell) { return value = &cell.Cell(), true; }
};

template <>
struct Argument<DialogBlock> : PlainArgument<DialogBlock, kDialogType> {
  void Load(BuiltinCall& call, size_t index) { value.cell = call.args[index]; }
};

template <typename T>
struct Argument<std::optional<T>> : Argument<T> {};

// False after raising an error.
template <typename T>
bool LoadArgument(BuiltinCall& call, size_t index, Argument<T>& argument) {
  if (index < call.args.size()) argument.Load(call, index);
  return !call.ctx.Failed();
}

template <typename T>
bool LoadArgumentDirectly(Arguments args, size_t index, Argument<T>& argument) {
  if constexpr (requires(FastCell cell) { argument.LoadDirectly(cell); }) {
    return index >= args.size() || argument.LoadDirectly(*args[index]);
  }
  return false;
}

template <typename T>
T& Pass(Arguments, size_t, Argument<T>& argument) {
  return argument.value;
}

template <typename T>
std::optional<T> Pass(Arguments args, size_t index, Argument<std::optional<T>>& argument) {
  return index < args.size() ? std::optional<T>(argument.value) : std::nullopt;
}

// --- Results

// The type that a function returning T has for scripts.
template <typename T>
constexpr VARTYPE kResultType = Argument<T>::kType;
template <>
inline constexpr VARTYPE kResultType<void> = VT_VOID;
template <>
inline constexpr VARTYPE kResultType<wchar_t> = VT_BSTR;
template <>
inline constexpr VARTYPE kResultType<Bstr> = VT_BSTR;
template <>
inline constexpr VARTYPE kResultType<CComPtr2<IDispatch>> = VT_DISPATCH;
template <>
inline constexpr VARTYPE kResultType<Value> = VT_VARIANT;

inline Value ValueOf(bool b) { return Value::Boolean(b); }
inline Value ValueOf(int16_t n) { return Value::Integer(n); }
inline Value ValueOf(int32_t n) { return Value::Long(n); }
inline Value ValueOf(float x) { return Value::Single(x); }
inline Value ValueOf(double x) { return Value::Double(x); }
inline Value ValueOf(OleDate date) { return Value::Date(date.value); }
inline Value ValueOf(const wchar_t& character) { return Value::Chars({&character, 1}); }
inline Value ValueOf(std::wstring_view text) { return Value::Chars(text); }
inline Value ValueOf(const Bstr& text) { return Value::Chars(text.View()); }
inline Value ValueOf(const CComPtr2<IDispatch>& object) { return Value::Object(object.Get()); }
inline Value ValueOf(const Value& value) { return value; }

inline bool StoreDirectly(FastCell cell, const Value& value) {
  switch (value.type) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
      return cell.PutWhole(value.type, value.lVal);
    case VT_R4:
      // A Variant keeps the Single, which a Double or a Long takes as any number.
      return cell.PutReal(VT_R4, value.fltVal) ||
             (!cell.IsVariant() && cell.PutDouble(value.fltVal));
    case VT_R8:
      return cell.PutDouble(value.dblVal);
    case VT_DATE:
      return cell.PutReal(VT_DATE, value.dblVal);
    case VT_BSTR:
      return cell.PutText(value.View());
    default:
      return false;
  }
}

template <typename T>
void StoreResult(BuiltinCall& call, const T& result) {
  if (!StoreDirectly(call.result, ValueOf(result))) call.result.Assign(call.ctx, ValueOf(result));
}

inline void StoreResult(BuiltinCall& call, OwnedVariant& result) {
  AdoptVariant(call.ctx, result, call.result);
}

// --- The adapter

// Calls `Function` with what `Leading` picks from the call, and then with the script's arguments.
template <auto Function, typename Result, typename Leading, typename... Params>
struct Adapter {
  static constexpr VARTYPE kResult = kResultType<Result>;
  static constexpr std::array<VARTYPE, sizeof...(Params)> kParams{Argument<Params>::kType...};

  // Flattened, so that a small built-in with arguments of its own types makes no call at all.
  [[gnu::flatten]] static void Call(BuiltinCall& call) {
    if (!CallDirectly(call, kIndexes)) CallConverting(call, kIndexes);
  }

 private:
  using Loaded = std::tuple<Argument<Params>...>;
  static constexpr std::index_sequence_for<Params...> kIndexes{};

  template <size_t... I>
  static bool CallDirectly(BuiltinCall& call, std::index_sequence<I...>) {
    Loaded arguments;
    if (!(LoadArgumentDirectly(call.args, I, std::get<I>(arguments)) && ...)) return false;
    Complete(call, Pass(call.args, I, std::get<I>(arguments))...);
    return true;
  }

  // Arguments are converted from the last to the first.
  template <size_t... I>
  [[gnu::noinline]] static void CallConverting(BuiltinCall& call, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr size_t kLast = sizeof...(I) - 1;
    Loaded arguments;
    if (!(LoadArgument(call, kLast - I, std::get<kLast - I>(arguments)) && ...)) return;
    Complete(call, Pass(call.args, I, std::get<I>(arguments))...);
  }

  static void Complete(BuiltinCall& call, auto&&... arguments) {
    if constexpr (std::is_void_v<Result>) {
      Invoke(call, arguments...);
    } else {
      Result result = Invoke(call, arguments...);
      if (!call.ctx.Failed()) StoreResult(call, result);
    }
  }

  static Result Invoke(BuiltinCall& call, auto&&... arguments) {
    if constexpr (std::is_same_v<Leading, BuiltinCall>) {
      return Function(call, arguments...);
    } else if constexpr (std::is_same_v<Leading, Context>) {
      return Function(call.ctx, arguments...);
    } else {
      return Function(arguments...);
    }
  }
};

template <auto Function, typename Result, typename... Params>
Adapter<Function, Result, void, std::remove_cvref_t<Params>...> AdapterFor(Result (*)(Params...));

template <auto Function, typename Result, typename Leading, typename... Params>
requires std::is_same_v<Leading, BuiltinCall> || std::is_same_v<Leading, Context>
    Adapter<Function, Result, Leading, std::remove_cvref_t<Params>...> AdapterFor(
        Result (*)(Leading&, Params...));

// --- Shortcuts

// A built-in's shortcut is a function of the same parameters that needs no Context, and so can
// neither fail nor reach the script or the host; a first parameter of type BuiltinState& is the
// state that the built-ins keep. It returns the value, or an empty std::optional where the call
// needs the general path. Its arguments are only those that load without a Context: of the
// parameters' types, or numbers and texts of plain numbers that every path converts alike.
template <auto Function, typename Result, typename Leading, typename... Params>
struct ShortcutAdapter {
  [[gnu::flatten]] static bool Call(Arguments args, Variable& result,
                                    BuiltinState& state) noexcept {
    return args.size() <= sizeof...(Params) && CallWith(args, result, state, kIndexes);
  }

 private:
  static constexpr std::index_sequence_for<Params...> kIndexes{};

  template <size_t... I>
  static bool CallWith(Arguments args, Variable& result, BuiltinState& state,
                       std::index_sequence<I...>) noexcept {
    std::tuple<Argument<Params>...> arguments;
    if (!(LoadArgumentDirectly(args, I, std::get<I>(arguments)) && ...)) return false;
    try {
      return Store(result, Invoke(state, Pass(args, I, std::get<I>(arguments))...));
    } catch (const std::bad_alloc&) {
      return false;  // the general path raises it, where the script is
    }
  }

  static Result Invoke(BuiltinState& state, auto&&... arguments) {
    if constexpr (std::is_same_v<Leading, BuiltinState>) {
      return Function(state, arguments...);
    } else {
      return Function(arguments...);
    }
  }

  template <typename T>
  static bool Store(FastCell result, const std::optional<T>& value) {
    return value && StoreDirectly(result, ValueOf(*value));
  }

  template <typename T>
  static bool Store(FastCell result, const T& value) {
    return StoreDirectly(result, ValueOf(value));
  }
};

template <auto Function, typename Result, typename... Params>
ShortcutAdapter<Function, Result, void, std::remove_cvref_t<Params>...> ShortcutAdapterFor(
    Result (*)(Params...));

template <auto Function, typename Result, typename... Params>
ShortcutAdapter<Function, Result, BuiltinState, std::remove_cvref_t<Params>...> ShortcutAdapterFor(
    Result (*)(BuiltinState&, Params...));

template <auto Function>
constexpr BuiltinShortcut kShortcut = decltype(ShortcutAdapterFor<Function>(Function))::Call;

// One row of the table of built-ins.
struct Builtin {
  std::wstring_view name;
  BuiltinHandler pfnHandler;
  std::span<const VARTYPE> params;
  VARTYPE resultType;
  int nMinArguments;  // -1 without parameters
  BuiltinShortcut pfnShortcut;
};

// `Shortcut` is a function as above, or a BuiltinShortcut itself.
template <auto Function, auto Shortcut = nullptr>
constexpr Builtin Define(std::wstring_view name, int minArguments = 0) {
  using Adapted = decltype(AdapterFor<Function>(Function));
  BuiltinShortcut shortcut = nullptr;
  if constexpr (std::is_convertible_v<decltype(Shortcut), BuiltinShortcut>) {
    shortcut = Shortcut;
  } else {
    shortcut = kShortcut<Shortcut>;
  }
  return {name,
          Adapted::Call,
          Adapted::kParams,
          Adapted::kResult,
          Adapted::kParams.empty() ? -1 : minArguments,
          shortcut};
}

}  // namespace talmic
