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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/context.h"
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
// argument that was given, and raises when it does not convert.
template <typename T>
struct Argument;

template <typename T, VARTYPE Type>
struct PlainArgument {
  static constexpr VARTYPE kType = Type;
  T& Get() { return value; }
  T value{};
};

template <typename T, VARTYPE Type, auto Convert>
struct ConvertedArgument : PlainArgument<T, Type> {
  void Load(BuiltinCall& call, size_t index) {
    this->value = T{(call.args[index]->Read().*Convert)(call.ctx)};
  }
};

template <>
struct Argument<bool> : ConvertedArgument<bool, VT_BOOL, &Value::ToBoolean> {};
template <>
struct Argument<int16_t> : ConvertedArgument<int16_t, VT_I2, &Value::ToInteger> {};
template <>
struct Argument<int32_t> : ConvertedArgument<int32_t, VT_I4, &Value::ToLong> {};
template <>
struct Argument<float> : ConvertedArgument<float, VT_R4, &Value::ToSingle> {};
template <>
struct Argument<double> : ConvertedArgument<double, VT_R8, &Value::ToDouble> {};
template <>
struct Argument<OleDate> : ConvertedArgument<OleDate, VT_DATE, &Value::ToDate> {};

template <>
struct Argument<Count> : PlainArgument<Count, VT_UINT> {
  void Load(BuiltinCall& call, size_t index) {
    value = call.args[index]->ToLong(call.ctx);
    if (value > kMaxCount) call.ctx.RaiseInvalidCall(index + 1);
  }
};

// A copy with a terminator: for Windows, and for a function during which the script may run.
template <>
struct Argument<std::wstring> : PlainArgument<std::wstring, VT_BSTR> {
  void Load(BuiltinCall& call, size_t index) {
    value = call.args[index]->ToString(call.ctx).View();
  }
};

// A String's own characters, for a function that only computes.
template <>
struct Argument<std::wstring_view> {
  static constexpr VARTYPE kType = VT_BSTR;

  // The arguments before this one are loaded after it. An object among them may run any code for
  // its default property, so then the text is copied.
  void Load(BuiltinCall& call, size_t index) {
    text = call.args[index]->ToString(call.ctx);
    for (const Variable* earlier : call.args.first(index)) {
      if (earlier->GetCurrentType() == VT_DISPATCH) text = Text(text.Copy());
    }
  }

  std::wstring_view Get() const { return text.View(); }
  Text text;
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
};

template <>
struct Argument<Variable*> : PlainArgument<Variable*, kAnyType> {
  void Load(BuiltinCall& call, size_t index) { value = call.args[index]; }
};

template <>
struct Argument<DialogBlock> : PlainArgument<DialogBlock, kDialogType> {
  void Load(BuiltinCall& call, size_t index) { value.cell = call.args[index]; }
};

template <typename T>
struct Argument<std::optional<T>> : Argument<T> {
  void Load(BuiltinCall& call, size_t index) {
    Argument<T>::Load(call, index);
    given = true;
  }

  std::optional<T> Get() { return given ? std::optional<T>(Argument<T>::Get()) : std::nullopt; }
  bool given = false;
};

// False after raising an error.
template <typename T>
bool LoadArgument(BuiltinCall& call, size_t index, Argument<T>& argument) {
  if (index < call.args.size()) argument.Load(call, index);
  return !call.ctx.Failed();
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

template <typename T>
void StoreResult(BuiltinCall& call, const T& result) {
  call.result.Assign(call.ctx, ValueOf(result));
}

// An array moves into the result cell.
inline void StoreResult(BuiltinCall& call, OwnedVariant& result) {
  if ((result.vt & (VT_ARRAY | VT_BYREF)) != VT_ARRAY)
    return call.result.FromVariant(call.ctx, result);
  const VARIANT array = result.Detach();
  call.result.AdoptArray(call.ctx, BaseType(array.vt), array.parray);
}

// --- The adapter

// Calls `Function` with what `Leading` picks from the call, and then with the script's arguments.
template <auto Function, typename Result, typename Leading, typename... Params>
struct Adapter {
  static constexpr VARTYPE kResult = kResultType<Result>;
  static constexpr std::array<VARTYPE, sizeof...(Params)> kParams{Argument<Params>::kType...};

  static void Call(BuiltinCall& call) { Call(call, std::index_sequence_for<Params...>()); }

 private:
  // Arguments are converted from the last to the first.
  template <size_t... I>
  static void Call(BuiltinCall& call, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr size_t kLast = sizeof...(I) - 1;
    std::tuple<Argument<Params>...> arguments;
    if (!(LoadArgument(call, kLast - I, std::get<kLast - I>(arguments)) && ...)) return;

    if constexpr (std::is_void_v<Result>) {
      Invoke(call, std::get<I>(arguments).Get()...);
    } else {
      Result result = Invoke(call, std::get<I>(arguments).Get()...);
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

// One row of the table of built-ins.
struct Builtin {
  std::wstring_view name;
  BuiltinHandler pfnHandler;
  std::span<const VARTYPE> params;
  VARTYPE resultType;
  int nMinArguments;  // -1 without parameters
};

template <auto Function>
constexpr Builtin Define(std::wstring_view name, int minArguments = 0) {
  using Adapted = decltype(AdapterFor<Function>(Function));
  return {name, Adapted::Call, Adapted::kParams, Adapted::kResult,
          Adapted::kParams.empty() ? -1 : minArguments};
}

}  // namespace talmic
