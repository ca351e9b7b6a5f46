// A host that calls the exports in any order, with odd arguments, and from inside its callbacks.

#include <algorithm>
#include <climits>

#include "platform/text.h"
#include "platform/variant.h"
#include "tests/hostile/fuzz.h"
#include "tests/hostile/sandbox.h"
#include "tests/support/bad_memory.h"

namespace talmic::test {
namespace {

// What globals are bound to, and the addresses that lead nowhere; it outlives the context.
struct HostMemory {
  ~HostMemory() {
    SysFreeString(text);
    if (object) object->Release();
    SafeArrayDestroy(array);
  }

  short integer = 0;
  LONG number = 0;
  double real = 0;
  BSTR text = nullptr;
  IDispatch* object = nullptr;
  OwnedVariant variant;
  // Of Longs, so that only Long arrays bind to it: an array of records is not the host's to free.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  wchar_t fixed[64] = {};
  BadMemory bad;
};

class ErraticHost : HostMemory, public SandboxedScript {
 public:
  ErraticHost(Dice dice, const Sample& sample)
      : SandboxedScript(sample.options),
        m_dice(dice),
        m_sample(sample),
        m_names(NamesIn(sample.text)) {
    m_names.insert(m_names.end(),
                   {"", "(", "a(", "a(1)", "Err", "_param", std::string(70000, 'x')});
    talRegisterOutputCallbackA(*this, OnOutput);
    talRegisterYieldCallback(*this, OnYield);
  }

  void Play() {
    if (!m_dice.OneIn(10)) Compile(m_sample.text);
    while (m_callsLeft > 0) Act();
  }

 private:
  static ErraticHost& Of(TalContext context) {
    return static_cast<ErraticHost&>(Script::Of(context));
  }

  static ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
    ErraticHost& host = Of(record->context);
    if (host.m_dice.OneIn(4)) host.Act();
    return host.m_dice.OneIn(8) ? TAL_ACTION_DEBUG : TAL_ACTION_CONTINUE;
  }

  static HRESULT CALLBACK OnYield(TalContext context) {
    ErraticHost& host = Of(context);
    if (host.m_dice.OneIn(8)) host.Act();
    return --host.nYieldsLeft < 0 ? kOutOfTime : S_OK;
  }

  const char* Name() {
    if (m_dice.OneIn(30)) return nullptr;
    if (m_dice.OneIn(30)) return Text();
    return m_dice.Pick(m_names).c_str();
  }

  // A text that cannot be read to its end.
  const char* Text() {
    const char* const kTexts[] = {static_cast<const char*>(BadMemory::Low()),
                                  static_cast<const char*>(bad.NoAccess()), bad.Unterminated()};
    return m_dice.Pick(kTexts);
  }

  const wchar_t* WideName() {
    if (m_dice.OneIn(10)) return m_dice.OneIn(2) ? nullptr : bad.UnterminatedWide();
    m_wideName = AnsiToWide(m_dice.Pick(m_names));
    return m_wideName.c_str();
  }

  // Now and then, in place of `place`, an address where too little or nothing can be written.
  template <typename T>
  T* Place(T* place, size_t size = sizeof(T)) {
    if (!m_dice.OneIn(6)) return place;
    return m_dice.OneIn(4) ? nullptr : static_cast<T*>(m_dice.Pick(bad.Unwritable(size)));
  }

  // What cannot be called, or asked for its methods.
  template <typename T>
  T Nowhere() {
    return reinterpret_cast<T>(m_dice.Pick(bad.Unwritable(sizeof(void*))));
  }

  int Number() {
    static constexpr int kEdges[] = {-1, 0, 255, 256, 65535, INT_MAX, INT_MIN};
    return m_dice.OneIn(5) ? m_dice.Pick(kEdges) : m_dice.Below(30);
  }

  OwnedVariant Argument() {
    static constexpr VARTYPE kTypes[] = {VT_EMPTY,
                                         VT_NULL,
                                         VT_I2,
                                         VT_I4,
                                         VT_R8,
                                         VT_CY,
                                         VT_DATE,
                                         VT_BOOL,
                                         VT_UI1,
                                         VT_ERROR,
                                         VT_UI4,
                                         VT_DECIMAL,
                                         VT_VOID,
                                         90,
                                         VT_BSTR,
                                         VT_DISPATCH,
                                         VT_ARRAY | VT_I4,
                                         VT_BYREF | VT_I4,
                                         VT_BYREF | VT_VARIANT,
                                         VT_BYREF | VT_BSTR,
                                         0x7777};
    OwnedVariant v;
    v.vt = m_dice.Pick(kTypes);
    if (m_dice.OneIn(8)) {
      v.byref = Nowhere<void*>();  // see Forget
      return v;
    }
    if (v.vt & VT_BYREF) {
      const VARTYPE type = v.vt & ~VT_BYREF;
      v.byref = type == VT_I4     ? static_cast<void*>(&number)
                : type == VT_BSTR ? static_cast<void*>(&text)
                                  : &variant;
    } else if (v.vt & VT_ARRAY) {
      v.parray = m_dice.OneIn(3) ? nullptr : SafeArrayCreateVector(VT_I4, -1, m_dice.Below(4));
    } else if (v.vt == VT_BSTR) {
      v.bstrVal = m_dice.OneIn(3) ? nullptr : SysAllocString(L"12");
    } else if (v.vt != VT_DISPATCH) {
      v.lVal = Number();
    }
    return v;
  }

  // What leads nowhere is not the host's to free.
  void Forget(OwnedVariant& value) {
    if (bad.Holds(value.byref)) value.Detach();
  }

  void CallProcedure(bool stepping) {
    OwnedVariant args[3] = {Argument(), Argument(), Argument()};
    DISPID names[3] = {Number(), Number(), Number()};
    const UINT named = m_dice.OneIn(4) ? m_dice.Below(4) : 0;
    DISPPARAMS params{Place(args, sizeof args), Place(names, sizeof names), m_dice.Below(4), named};
    DISPPARAMS* given = m_dice.OneIn(5) ? nullptr : Place(&params);
    OwnedVariant result;
    int piece, line;
    if (stepping) {
      talDebugFunctionA(*this, Name(), given, Place(&result), Place(&piece), Place(&line));
    } else if (m_dice.OneIn(2)) {
      talCallFunctionA(*this, Name(), given, m_dice.OneIn(5) ? nullptr : Place(&result));
    } else {
      talCallFunctionW(*this, WideName(), given, Place(&result));
    }
    for (OwnedVariant& argument : args) Forget(argument);
  }

  void SetVariant(bool wide) {
    OwnedVariant value = Argument();
    if (wide) {
      talSetGlobalVariantVarW(*this, WideName(), value);
    } else {
      talSetGlobalVariantVarA(*this, Name(), value);
    }
    Forget(value);
  }

  // Each in place of a callback leads nowhere, and must be refused so.
  void RegisterNowhere() {
    const TalContext handle = *this;
    const std::function<void()> registrations[] = {
        [&] { talRegisterOutputCallbackA(handle, Nowhere<OutputCallback>()); },
        [&] { talRegisterOutputCallbackW(handle, Nowhere<OutputCallback>()); },
        [&] { talRegisterUndefFuncCallbackA(handle, Nowhere<UndefFuncCallbackA>()); },
        [&] { talRegisterUndefFuncCallbackW(handle, Nowhere<UndefFuncCallbackW>()); },
        [&] { talRegisterUndefVarCallbackA(handle, Nowhere<UndefVarCallbackA>()); },
        [&] { talRegisterUndefVarCallbackW(handle, Nowhere<UndefVarCallbackW>()); },
        [&] { talRegisterParseFuncCallbackA(handle, Nowhere<ParseFuncCallbackA>()); },
        [&] { talRegisterParseFuncCallbackW(handle, Nowhere<ParseFuncCallbackW>()); },
        [&] { talRegisterDimVarCallbackA(handle, Nowhere<DimVarCallbackA>()); },
        [&] { talRegisterDimVarCallbackW(handle, Nowhere<DimVarCallbackW>()); },
        [&] { talRegisterGetProcAddrCallbackA(handle, Nowhere<GetProcAddrCallbackA>()); },
        [&] { talRegisterGetProcAddrCallbackW(handle, Nowhere<GetProcAddrCallbackW>()); },
        [&] { talRegisterYieldCallback(handle, Nowhere<YieldCallback>()); },
        [&] {
          talRegisterDebugCursorCallbacks(handle, Nowhere<ClearDebugCursorCallback>(),
                                          Nowhere<SetDebugCursorCallback>());
        },
    };
    m_dice.Pick(registrations)();
  }

  // The exports that take no context, or make one.
  void CallFreeStanding() {
    TalContext made = nullptr;
    DWORD major, minor, index;
    WORD tokenClass, tokenLength;
    const char *name, *syntax;
    const std::function<void()> calls[] = {
        [&] { talCreateContextA(Name(), nullptr, nullptr, Place(&made)); },
        [&] { talCreateContextW(WideName(), nullptr, nullptr, Place(&made)); },
        [&] { talVersion(Place(&major), Place(&minor)); },
        [&] {
          const char* text = m_dice.OneIn(2) ? Text() : "Print";
          talGetAttributes(text, Number(), Place(&tokenClass), Place(&tokenLength), Place(&name),
                           Place(&index), Place(&syntax));
        },
        [&] { talShowHTMLDialogW(bad.UnterminatedWide(), nullptr); },
        [&] { talScriptEditor(Nowhere<ScriptEditorParams*>(), nullptr, SW_HIDE, 0); },
        [&] { talScriptEditor(nullptr, Text(), SW_HIDE, 0); },
        [&] { talStartScript(Nowhere<ScriptEditorParams*>(), nullptr, 0); },
    };
    m_dice.Pick(calls)();
    if (made) talFreeContext(made);
  }

  void Act() {
    if (--m_callsLeft < 0) return;
    const TalContext handle = *this;
    CutOffDeclares();
    char buffer[16];
    wchar_t wideBuffer[16];
    int piece, line;
    RuntimeInfo info;
    OwnedVariant value;
    DWORD size;
    IDispatch* dispatch = nullptr;
    const std::function<void()> actions[] = {
        [&] { talExecute(handle); },
        [&] { talDebugStep(handle, Place(&piece), Place(&line)); },
        [&] { talDebugStepInto(handle, Place(&piece), nullptr); },
        [&] { talDebugGo(handle, nullptr, Place(&line)); },
        [&] { talDebugReset(handle); },
        [&] { talSetBreakpoint(handle, 1, Number()); },
        [&] { talClearBreakpoint(handle, Number(), Number()); },
        [&] { talGetRuntimeInfo(handle, Place(&info), 0); },
        [&] { CallProcedure(false); },
        [&] { CallProcedure(true); },
        [&] { talAppendTextA(handle, m_dice.OneIn(2) ? "Print 1\n" : Name()); },
        [&] { talAppendTextW(handle, WideName()); },
        [&] { talAddFileA(handle, Text()); },
        [&] { talSaveCompiledCodeW(handle, bad.UnterminatedWide()); },
        [&] { talLoadCompiledCodeA(handle, Text()); },
        [&] { talAddTypeLibFileRefA(handle, Text(), 0); },
        [&] { talSetDialogFontA(handle, 8, Name()); },
        [&] { talCompile(handle), CutOffDeclares(); },
        [&] {
          talSetCompiledCode(handle, ImageOf(handle).append(64, '\0').data()), CutOffDeclares();
        },
        [&] { talSetOption(handle, Number(), m_dice.OneIn(2)); },
        [&] {
          talSetErrorCodeA(handle, m_dice.OneIn(2) ? E_SCRIPT_RUNTIME : Number(), Number(), Name());
        },
        [&] { talSetErrorCodeW(handle, E_SCRIPT_RUNTIME, Number(), WideName()); },
        [&] { talClearDispIDCache(handle); },
        [&] { talSetGlobalLongVarA(handle, Name(), Number()); },
        [&] { talSetGlobalDoubleVarW(handle, WideName(), Number()); },
        [&] { talSetGlobalStringVarA(handle, Name(), Name()); },
        [&] { talSetGlobalStringVarW(handle, WideName(), WideName()); },
        [&] { SetVariant(false); },
        [&] { SetVariant(true); },
        [&] {
          talSetGlobalObjectVarA(handle, Name(), m_dice.OneIn(2) ? nullptr : Nowhere<IDispatch*>());
        },
        [&] {
          talSetGlobalObjectVarW(handle, L"Fresh",
                                 m_dice.OneIn(2) ? nullptr : Nowhere<IDispatch*>());
        },
        [&] { talSetDefaultDispatch(handle, 0, Nowhere<IDispatch*>()); },
        [&] { talAddTypeLibReference(handle, Nowhere<ITypeLib*>()); },
        [&] { talSetGlobalIntegerRefA(handle, Name(), Place(&integer)); },
        [&] { talSetGlobalLongRefW(handle, WideName(), Place(&number)); },
        [&] { talSetGlobalDoubleRefA(handle, Name(), Place(&real)); },
        [&] { talSetGlobalStringRefA(handle, Name(), Place(&text)); },
        [&] { talSetGlobalObjectRefA(handle, Name(), Place(&object)); },
        [&] { talSetGlobalVariantRefA(handle, Name(), Place(&variant)); },
        [&] { talSetGlobalArrayRefA(handle, Name(), Place(&array)); },
        [&] { talSetGlobalFixedStringRefW(handle, WideName(), Place(fixed, sizeof fixed)); },
        [&] { talGetGlobalLongVarA(handle, Name(), Place(&number)); },
        [&] { talGetGlobalDoubleVarW(handle, WideName(), Place(&real)); },
        [&] { talGetGlobalVariantVarA(handle, Name(), Place(&value)); },
        [&] { talGetGlobalStringVarA(handle, Name(), Place(buffer, 16), std::min(Number(), 16)); },
        [&] { talGetVarValueStringA(handle, Name(), Place(buffer, 16), std::min(Number(), 16)); },
        [&] {
          talGetVarValueStringW(handle, WideName(), Place(wideBuffer, 8), std::min(Number(), 16));
        },
        [&] { talGetCompiledCodeSize(handle, Place(&size)); },
        [&] { talGetCompiledCode(handle, Place(buffer, 8), std::min(Number(), 16)); },
        [&] {
          if (SUCCEEDED(talGetScriptDispatch(handle, Place(&dispatch)))) dispatch->Release();
        },
        [&] { RegisterNowhere(); },
        [&] { CallFreeStanding(); },
        [&] { ReadAndWriteElement(); },
    };
    m_dice.Pick(actions)();
  }

  void ReadAndWriteElement() {
    const char* name = Name();
    OwnedVariant whole;
    if (FAILED(talGetGlobalVariantVarA(*this, name, &whole)) || !(whole.vt & VT_ARRAY)) return;
    std::vector<LONG> subscripts(SafeArrayGetDim(whole.parray) + 1);
    for (LONG& subscript : subscripts) subscript = Number();
    LONG* given = Place(subscripts.data(), subscripts.size() * sizeof(LONG));

    OwnedVariant element;
    const VARTYPE type = whole.vt & VT_TYPEMASK;
    void* place = type == VT_VARIANT ? static_cast<void*>(&element) : &element.llVal;
    if (FAILED(talGetGlobalArrayElementA(*this, name, given, Place(place, 2)))) return;
    if (type != VT_VARIANT) element.vt = type;
    const bool byPointer = type == VT_BSTR || type == VT_DISPATCH;
    void* value = byPointer ? element.byref : place;
    if (m_dice.OneIn(4)) value = m_dice.OneIn(2) ? nullptr : Nowhere<void*>();
    talSetGlobalArrayElementW(*this, AnsiToWide(name).c_str(), given, value);
  }

  Dice m_dice;
  const Sample& m_sample;
  std::vector<std::string> m_names;
  std::wstring m_wideName;  // what WideName gave last
  int m_callsLeft = 60;
};

TEST(Fuzz, Exports) {
  Fuzz("exports", [](const std::string& name, Dice& dice) {
    const Sample& sample = dice.Pick(Samples());
    Watch(name, sample.text, [&] { ErraticHost(dice, sample).Play(); });
  });
}

}  // namespace
}  // namespace talmic::test
