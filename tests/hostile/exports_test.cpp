// A host that calls the exports in any order, with odd arguments, and from inside its callbacks.

#include <algorithm>
#include <climits>

#include "platform/variant.h"
#include "tests/hostile/fuzz.h"
#include "tests/hostile/sandbox.h"

namespace talmic::test {
namespace {

// What globals are bound to; it outlives the context.
struct HostMemory {
  ~HostMemory() {
    SysFreeString(text);
    if (object) object->Release();
  }

  short integer = 0;
  LONG number = 0;
  double real = 0;
  BSTR text = nullptr;
  IDispatch* object = nullptr;
  OwnedVariant variant;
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

  const char* Name() { return m_dice.OneIn(30) ? nullptr : m_dice.Pick(m_names).c_str(); }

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
                                         VT_BYREF | VT_BSTR};
    OwnedVariant v;
    v.vt = m_dice.Pick(kTypes);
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

  void CallProcedure(bool stepping) {
    OwnedVariant args[3] = {Argument(), Argument(), Argument()};
    DISPID names[3] = {Number(), Number(), Number()};
    const UINT named = m_dice.OneIn(4) ? m_dice.Below(4) : 0;
    DISPPARAMS params{args, names, m_dice.Below(4), named};
    DISPPARAMS* given = m_dice.OneIn(5) ? nullptr : &params;
    OwnedVariant result;
    if (stepping) {
      talDebugFunctionA(*this, Name(), given, &result, nullptr, nullptr);
    } else {
      talCallFunctionA(*this, Name(), given, m_dice.OneIn(5) ? nullptr : &result);
    }
  }

  void Act() {
    if (--m_callsLeft < 0) return;
    const TalContext handle = *this;
    CutOffDeclares();
    char buffer[16];
    int piece, line;
    RuntimeInfo info;
    OwnedVariant value;
    const std::function<void()> actions[] = {
        [&] { talExecute(handle); },
        [&] { talDebugStep(handle, &piece, &line); },
        [&] { talDebugStepInto(handle, &piece, nullptr); },
        [&] { talDebugGo(handle, nullptr, &line); },
        [&] { talDebugReset(handle); },
        [&] { talSetBreakpoint(handle, 1, Number()); },
        [&] { talClearBreakpoint(handle, Number(), Number()); },
        [&] { talGetRuntimeInfo(handle, &info, 0); },
        [&] { CallProcedure(false); },
        [&] { CallProcedure(true); },
        [&] { talAppendTextA(handle, m_dice.OneIn(2) ? "Print 1\n" : Name()); },
        [&] { talCompile(handle), CutOffDeclares(); },
        [&] {
          talSetCompiledCode(handle, ImageOf(handle).append(64, '\0').data()), CutOffDeclares();
        },
        [&] { talSetOption(handle, Number(), m_dice.OneIn(2)); },
        [&] {
          talSetErrorCodeA(handle, m_dice.OneIn(2) ? E_SCRIPT_RUNTIME : Number(), Number(), Name());
        },
        [&] { talClearDispIDCache(handle); },
        [&] { talSetGlobalLongVarA(handle, Name(), Number()); },
        [&] { talSetGlobalStringVarA(handle, Name(), Name()); },
        [&] { talSetGlobalVariantVarA(handle, Name(), Argument()); },
        [&] { talSetGlobalObjectVarA(handle, Name(), nullptr); },
        [&] { talSetGlobalObjectVarW(handle, L"Fresh", nullptr); },
        [&] { talSetGlobalIntegerRefA(handle, Name(), &integer); },
        [&] { talSetGlobalLongRefA(handle, Name(), &number); },
        [&] { talSetGlobalDoubleRefA(handle, Name(), &real); },
        [&] { talSetGlobalStringRefA(handle, Name(), &text); },
        [&] { talSetGlobalObjectRefA(handle, Name(), &object); },
        [&] { talSetGlobalVariantRefA(handle, Name(), &variant); },
        [&] { talGetGlobalLongVarA(handle, Name(), &number); },
        [&] { talGetGlobalVariantVarA(handle, Name(), &value); },
        [&] { talGetGlobalStringVarA(handle, Name(), buffer, std::min(Number(), 16)); },
        [&] { talGetVarValueStringA(handle, Name(), buffer, std::min(Number(), 16)); },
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

    OwnedVariant element;
    const VARTYPE type = whole.vt & VT_TYPEMASK;
    void* place = type == VT_VARIANT ? static_cast<void*>(&element) : &element.llVal;
    if (FAILED(talGetGlobalArrayElementA(*this, name, subscripts.data(), place))) return;
    if (type != VT_VARIANT) element.vt = type;
    const bool byPointer = type == VT_BSTR || type == VT_DISPATCH;
    talSetGlobalArrayElementA(*this, name, subscripts.data(), byPointer ? element.byref : place);
  }

  Dice m_dice;
  const Sample& m_sample;
  std::vector<std::string> m_names;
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
