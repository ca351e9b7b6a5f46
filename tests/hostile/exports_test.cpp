// A host that calls the exports in any order, with odd arguments, and from inside its callbacks.

#include <algorithm>
#include <array>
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
  // The script may have left a text, an object or an array in these through the bindings, so
  // whatever is there at the end is freed here. SysFreeString and SafeArrayDestroy take null,
  // while the object needs the test.
  ~HostMemory() {
    SysFreeString(text);
    if (object) object->Release();
    SafeArrayDestroy(array);
  }

  // The fields from here to `fixed` are what the talSetGlobal...Ref exports bind globals to. They
  // are members and not locals of Act, since a binding is still in use after the call that made
  // it.
  short integer = 0;
  LONG number = 0;
  double real = 0;
  BSTR text = nullptr;
  IDispatch* object = nullptr;
  OwnedVariant variant;
  // Of Longs, so that only Long arrays bind to it: an array of records is not the host's to free.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  wchar_t fixed[64] = {};
  // Room for a record of any Type.
  std::array<std::byte, 32768> record{};
  BadMemory bad;
};

// HostMemory has to be the first base: bases are destroyed in reverse order, so the script goes
// before the memory that its globals are bound to.
class ErraticHost : HostMemory, public SandboxedScript {
 public:
  ErraticHost(Dice dice, const Sample& sample)
      : SandboxedScript(sample.options),
        m_dice(dice),
        m_sample(sample),
        m_names(NamesIn(sample.text)) {
    // NamesIn drops spaces and signs, so in "Sub Main" the two words are neighbours and Main is
    // kept. The word after "End Sub" gets in as well, and is then called like the others.
    for (size_t i = 1; i < m_names.size(); ++i) {
      const char* before = m_names[i - 1].c_str();
      if (!lstrcmpiA(before, "Sub") || !lstrcmpiA(before, "Function")) {
        m_procedures.push_back(m_names[i]);
      }
    }
    // Added after the search for procedures, so that none of these counts as one. They also keep
    // the list from being empty, which Pick needs, and the last is longer than a 16-bit length can
    // tell.
    m_names.insert(m_names.end(),
                   {"", "(", "a(", "a(1)", "Err", "_param", std::string(70000, 'x')});
    talRegisterOutputCallbackA(*this, OnOutput);
    talRegisterYieldCallback(*this, OnYield);
  }

  // One host in ten skips Compile, so that the exports also meet a context without code. Calls
  // made from inside the callbacks draw on the same m_callsLeft, so the 60 cover nested calls too
  // and the loop ends.
  void Play() {
    if (!m_dice.OneIn(10)) Compile(m_sample.text);
    while (m_callsLeft > 0) Act();
  }

 private:
  // The cast holds only because OnOutput and OnYield are registered on an ErraticHost's own
  // context and on no other.
  static ErraticHost& Of(TalContext context) {
    return static_cast<ErraticHost&>(Script::Of(context));
  }

  static ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
    ErraticHost& host = Of(record->context);
    // Calls an export while the script is still in the middle of its output, which is how
    // executing, resetting or recompiling from inside a run comes about.
    if (host.m_dice.OneIn(4)) host.Act();
    return host.m_dice.OneIn(8) ? TAL_ACTION_DEBUG : TAL_ACTION_CONTINUE;
  }

  static HRESULT CALLBACK OnYield(TalContext context) {
    ErraticHost& host = Of(context);
    if (host.m_dice.OneIn(8)) host.Act();
    // A nested run started by Act counts down the same nYieldsLeft, so nesting cannot lengthen a
    // case without end. Once the count is below zero, each further yield answers kOutOfTime.
    return --host.nYieldsLeft < 0 ? kOutOfTime : S_OK;
  }

  const char* Name() {
    // About one name in thirty is null and about as many cannot be read. The rest point into
    // m_names, which does not change after the constructor, so those pointers stay good through
    // nested calls.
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

  // Procedures come first among the words, so that calls find one.
  const char* ProcedureName() {
    // Half of the picks still go through Name, so null, unreadable and unknown names reach the
    // calling exports too.
    return m_procedures.empty() || m_dice.OneIn(2) ? Name() : m_dice.Pick(m_procedures).c_str();
  }

  const wchar_t* WideName() {
    if (m_dice.OneIn(10)) return m_dice.OneIn(2) ? nullptr : bad.UnterminatedWide();
    m_wideName = AnsiToWide(m_dice.Pick(m_names));
    return m_wideName.c_str();
  }

  // Now and then, in place of `place`, an address where too little or nothing can be written.
  template <typename T>
  T* Place(T* place, size_t size = sizeof(T)) {
    // Five times in six the real place is returned. `size` is in bytes and must be given for
    // arrays, as the default covers only one T. A caller has to look at the result of the export
    // before it uses what should have been written.
    if (!m_dice.OneIn(6)) return place;
    return m_dice.OneIn(4) ? nullptr : static_cast<T*>(m_dice.Pick(bad.Unwritable(size)));
  }

  // What cannot be called, or asked for its methods.
  template <typename T>
  T Nowhere() {
    return reinterpret_cast<T>(m_dice.Pick(bad.Unwritable(sizeof(void*))));
  }

  int Number() {
    // Besides the limits of an int, these lie at the ends of what 8 and 16 bits can hold. The
    // other four in five are 0 to 29, small enough to hit real lines, subscripts and counts.
    static constexpr int kEdges[] = {-1, 0, 255, 256, 65535, INT_MAX, INT_MIN};
    return m_dice.OneIn(5) ? m_dice.Pick(kEdges) : m_dice.Below(30);
  }

  // Every text, object and Variant in it leads nowhere, whatever its Type and wherever its fields
  // lie: only a record of numbers is taken, so that the script leaves nothing in it to be freed.
  void* UnreadableRecord() {
    // Filled anew each time, since all arguments share this one record and a script may have
    // written to it. With every byte 0xFF, any pointer in it is all ones and any Long is -1.
    record.fill(std::byte{0xFF});
    return record.data();
  }

  // Of every type that the library reads, and of some that it cannot.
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
                                         VT_I8,
                                         VT_DECIMAL,
                                         VT_VOID,
                                         90,
                                         VT_BSTR,
                                         VT_DISPATCH,
                                         VT_UNKNOWN,
                                         VT_LPSTR,
                                         VT_LPWSTR,
                                         VT_RECORD,
                                         VT_USERDEFINED,
                                         VT_ARRAY | VT_I4,
                                         VT_ARRAY | VT_VARIANT,
                                         VT_BYREF | VT_I4,
                                         VT_BYREF | VT_VARIANT,
                                         VT_BYREF | VT_BSTR,
                                         VT_BYREF | VT_DECIMAL,
                                         VT_BYREF | VT_USERDEFINED,
                                         VT_BYREF | VT_ARRAY | VT_I4,
                                         0x7777};
    // Records, which few procedures take, come often.
    static constexpr VARTYPE kRecords[] = {VT_USERDEFINED, VT_BYREF | VT_USERDEFINED};
    OwnedVariant v;
    // One argument in four is a record, by value or by reference. The others come evenly from the
    // long list, which holds both forms as well.
    v.vt = m_dice.OneIn(4) ? m_dice.Pick(kRecords) : m_dice.Pick(kTypes);
    // Without the by-reference bit, one test below serves both forms. The tests for records come
    // before the one for VT_BYREF, so that VT_BYREF | VT_USERDEFINED gets the record and not the
    // address of `variant`.
    const VARTYPE type = v.vt & ~VT_BYREF;
    if (m_dice.OneIn(8)) {
      // This goes for every type. For a number it is just an odd value, but for a text, an object
      // or an array it is a pointer that must not be freed.
      v.byref = Nowhere<void*>();  // see Forget
    } else if (type == VT_USERDEFINED || type == VT_RECORD) {
      v.byref = UnreadableRecord();
      // In a VARIANT, byref shares its place with pvRecord, and pRecInfo lies behind that, so
      // setting one leaves the other whole.
      if (type == VT_RECORD) v.pRecInfo = m_dice.OneIn(2) ? nullptr : Nowhere<IRecordInfo*>();
    } else if (type == VT_LPSTR) {
      v.byref = const_cast<char*>(Name());
    } else if (type == VT_LPWSTR) {
      v.bstrVal = const_cast<wchar_t*>(m_dice.OneIn(2) ? L"12" : bad.UnterminatedWide());
    } else if (v.vt & VT_BYREF) {
      // These point to members of HostMemory, so they remain valid if the script keeps the
      // reference. Types without a member of their own, such as VT_BYREF | VT_DECIMAL, get the
      // address of `variant`, which is large enough for a DECIMAL.
      v.byref = type == VT_I4                ? static_cast<void*>(&number)
                : type == VT_BSTR            ? static_cast<void*>(&text)
                : type == (VT_ARRAY | VT_I4) ? static_cast<void*>(&array)
                                             : &variant;
    } else if (v.vt & VT_ARRAY) {
      // The lower bound is -1 and the count 0 to 3: with 3 elements the subscripts are -1, 0 and
      // 1, and with 0 the array is empty. One in three has no array behind its type at all.
      v.parray =
          m_dice.OneIn(3) ? nullptr : SafeArrayCreateVector(type & ~VT_ARRAY, -1, m_dice.Below(4));
    } else if (v.vt == VT_BSTR) {
      // A null BSTR stands for an empty text, so this is valid input and not damage.
      v.bstrVal = m_dice.OneIn(3) ? nullptr : SysAllocString(L"12");
    } else if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) {
      // Objects are left out, since a number here would be taken for their address. They keep the
      // payload that `v` began with.
      v.lVal = Number();
    }
    return v;
  }

  // The host frees only the texts and arrays that it made for a call.
  void Forget(OwnedVariant& value) {
    // The mask leaves only the flags. VT_ARRAY | VT_I4 is 0x2003 and leaves 0x2000, so that array
    // was made here; with VT_BYREF it is 0x6003 and leaves 0x6000, which refers to the member
    // `array` and belongs to HostMemory.
    const bool made = value.vt == VT_BSTR || (value.vt & ~VT_TYPEMASK) == VT_ARRAY;
    // Detach takes the contents out of the variant, so that its destructor has nothing to free.
    // What was made for the call stays in, and goes with `value`.
    if (!made || bad.Holds(value.byref)) value.Detach();
  }

  // Three arguments, in a list that may lead nowhere.
  struct Arguments {
    OwnedVariant values[3];
    DISPID names[3];
    // Points into the two arrays above once Given has filled it, so an Arguments must not be
    // copied or moved between Given and the call.
    DISPPARAMS params;
  };

  DISPPARAMS* Given(Arguments& call) {
    // All three values are made, however many the list then claims, so Forget has to go through
    // all three as well.
    for (OwnedVariant& value : call.values) value = Argument();
    for (DISPID& name : call.names) name = Number();
    // Drawn apart from the number of arguments, so a list may name more than it holds, such as 3
    // named out of 1. Neither count passes 3, so both stay within the arrays.
    const UINT named = m_dice.OneIn(4) ? m_dice.Below(4) : 0;
    call.params = {Place(call.values, sizeof call.values), Place(call.names, sizeof call.names),
                   m_dice.Below(4), named};
    // Null stands for a call without arguments. Otherwise the list itself may be at a bad address,
    // on top of the bad addresses inside it.
    return m_dice.OneIn(5) ? nullptr : Place(&call.params);
  }

  void Forget(Arguments& call) {
    for (OwnedVariant& value : call.values) Forget(value);
  }

  void CallProcedure(bool stepping) {
    Arguments call;
    DISPPARAMS* given = Given(call);
    OwnedVariant result;
    int piece, line;
    // Only the debug export has the places for piece and line. Nothing here reads them afterwards,
    // so they need no first value.
    if (stepping) {
      talDebugFunctionA(*this, ProcedureName(), given, Place(&result), Place(&piece), Place(&line));
    } else if (m_dice.OneIn(2)) {
      talCallFunctionA(*this, ProcedureName(), given, m_dice.OneIn(5) ? nullptr : Place(&result));
    } else {
      talCallFunctionW(*this, WideName(), given, Place(&result));
    }
    // Must come before `call` goes out of scope, or its variants would free addresses that lead
    // nowhere and records that are not theirs.
    Forget(call);
  }

  // The same through the object that COM clients call the script by.
  void UseScriptDispatch() {
    IDispatch* dispatch = nullptr;
    if (FAILED(talGetScriptDispatch(*this, &dispatch))) return;
    std::wstring texts[3];
    LPOLESTR names[3];
    for (size_t i = 0; i < std::size(names); ++i) {
      const char* name = ProcedureName();
      // The test itself converts this name, so null and unreadable ones are replaced by an empty
      // text here. Bad pointers are given to the script one line below instead.
      texts[i] = AnsiToWide(name && !bad.Holds(name) ? name : "");
      // Points into texts[i], which therefore has to live until GetIDsOfNames has returned.
      names[i] = m_dice.OneIn(8) ? Nowhere<wchar_t*>() : texts[i].data();
    }
    // Filled beforehand, because the lookup may fail, write elsewhere or be asked for 0 names, and
    // ids[0] is used for Invoke all the same.
    DISPID ids[3] = {Number(), Number(), Number()};
    const UINT count = m_dice.Below(4);
    dispatch->GetIDsOfNames(IID_NULL, Place(names, sizeof names), count, 0, Place(ids, sizeof ids));

    if (m_dice.OneIn(3)) {
      void* queried = nullptr;
      ITypeInfo* type = nullptr;
      UINT types = 0;
      // Place may have passed a bad address, and then `queried` is still null. Only a success
      // gives a reference that has to be released.
      if (SUCCEEDED(dispatch->QueryInterface(IID_IDispatch, Place(&queried)))) {
        static_cast<IDispatch*>(queried)->Release();
      }
      if (SUCCEEDED(dispatch->GetTypeInfo(m_dice.Below(2), 0, Place(&type)))) type->Release();
      dispatch->GetTypeInfoCount(Place(&types));
    }

    Arguments call;
    DISPPARAMS* given = Given(call);
    OwnedVariant result;
    EXCEPINFO exception{};
    UINT badArgument = 0;
    // Three times in four this is the id just looked up, so that Invoke gets as far as running a
    // procedure. Otherwise it is an id that nobody gave out.
    const DISPID id = m_dice.OneIn(4) ? Number() : ids[0];
    dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, given,
                     m_dice.OneIn(5) ? nullptr : Place(&result),
                     m_dice.OneIn(3) ? nullptr : Place(&exception),
                     m_dice.OneIn(3) ? nullptr : Place(&badArgument));
    Forget(call);
    // By the rules of COM, the caller frees these texts. The structure began zeroed, so where
    // Invoke filled in nothing they are null, which SysFreeString takes.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    dispatch->Release();
  }

  void SetVariant(bool wide) {
    OwnedVariant value = Argument();
    if (wide) {
      talSetGlobalVariantVarW(*this, WideName(), value);
    } else {
      talSetGlobalVariantVarA(*this, Name(), value);
    }
    // As in CallProcedure, this has to run before the variant's destructor does.
    Forget(value);
  }

  // Each in place of a callback leads nowhere, and must be refused so.
  void RegisterNowhere() {
    const TalContext handle = *this;
    // Only the one picked below is run. Nowhere is called inside each function, so the address is
    // drawn when that function runs.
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
    // Stays null unless one of the first two calls succeeds with the real place, so the test at
    // the end frees just what was made.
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
    // No Script owns this context, so it is freed by hand.
    if (made) talFreeContext(made);
  }

  void Act() {
    // Counted before anything else, so that a callback that comes in when the calls are used up
    // does nothing and returns.
    if (--m_callsLeft < 0) return;
    const TalContext handle = *this;
    // Nearly anything below can run the script, and text or code may have been added since the
    // last call, so this is repeated each time.
    CutOffDeclares();
    // These locals serve exports that fill a place during the call. Nothing that stays bound may
    // point here, as Act returns before the script ends its use of it.
    char buffer[16];
    wchar_t wideBuffer[16];
    int piece, line;
    RuntimeInfo info;
    OwnedVariant value;
    DWORD size;
    IDispatch* dispatch = nullptr;
    // One entry is picked evenly and run, so an entry listed more than once comes up more often:
    // CallProcedure(false) has three chances, UseScriptDispatch two. The functions capture the
    // locals by reference and are gone when Act returns.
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
        [&] { CallProcedure(false); },
        [&] { CallProcedure(false); },
        [&] { CallProcedure(true); },
        [&] { UseScriptDispatch(); },
        [&] { UseScriptDispatch(); },
        [&] { talAppendTextA(handle, m_dice.OneIn(2) ? "Print 1\n" : Name()); },
        [&] { talAppendTextW(handle, WideName()); },
        [&] { talAddFileA(handle, Text()); },
        [&] { talSaveCompiledCodeW(handle, bad.UnterminatedWide()); },
        [&] { talLoadCompiledCodeA(handle, Text()); },
        [&] { talAddTypeLibFileRefA(handle, Text(), 0); },
        [&] { talSetDialogFontA(handle, 8, Name()); },
        [&] { talCompile(handle), CutOffDeclares(); },
        [&] {
          // The export is told no size. The 64 zero bytes give it something to read even if
          // ImageOf returned nothing. The new code has Declares of its own, so these are cut off
          // at once.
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
          // The length is capped at the 16 characters that the buffer holds: 65535 becomes 16,
          // while -1 and INT_MIN go through as they are, to be dealt with by the export.
          talGetVarValueStringW(handle, WideName(), Place(wideBuffer, 8), std::min(Number(), 16));
        },
        [&] { talGetCompiledCodeSize(handle, Place(&size)); },
        [&] { talGetCompiledCode(handle, Place(buffer, 8), std::min(Number(), 16)); },
        [&] {
          // `dispatch` is set only if the call succeeded with the real place, so the result is
          // tested first.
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
    // Reads the whole variable to learn its type and dimensions. A success also shows that `name`
    // can be read, which the conversion in the last line relies on.
    if (FAILED(talGetGlobalVariantVarA(*this, name, &whole)) || !(whole.vt & VT_ARRAY)) return;
    // One more than there are dimensions, so that the vector is never empty and data() points to
    // something.
    std::vector<LONG> subscripts(SafeArrayGetDim(whole.parray) + 1);
    for (LONG& subscript : subscripts) subscript = Number();
    // The read and the write use the same subscripts, so the element goes back to where it came
    // from.
    LONG* given = Place(subscripts.data(), subscripts.size() * sizeof(LONG));

    OwnedVariant element;
    const VARTYPE type = whole.vt & VT_TYPEMASK;
    // An element of a Variant array is a whole VARIANT. Any other is a bare value, and is read
    // straight into the payload of `element`, leaving its vt alone.
    void* place = type == VT_VARIANT ? static_cast<void*>(&element) : &element.llVal;
    if (FAILED(talGetGlobalArrayElementA(*this, name, given, Place(place, 2)))) return;
    // Set only after a successful read: from here on `element` owns the text or object it was
    // given, and frees it in its destructor.
    if (type != VT_VARIANT) element.vt = type;
    // Texts and objects are handed over as the pointer itself, the rest by address. From a Long
    // array, `value` is the address of llVal; from a String array it is the BSTR that was read
    // there.
    const bool byPointer = type == VT_BSTR || type == VT_DISPATCH;
    void* value = byPointer ? element.byref : place;
    // One time in eight the value is null, and as often it leads nowhere.
    if (m_dice.OneIn(4)) value = m_dice.OneIn(2) ? nullptr : Nowhere<void*>();
    talSetGlobalArrayElementW(*this, AnsiToWide(name).c_str(), given, value);
  }

  Dice m_dice;
  const Sample& m_sample;
  std::vector<std::string> m_names;
  std::vector<std::string> m_procedures;  // the words after Sub or Function
  std::wstring m_wideName;                // what WideName gave last
  int m_callsLeft = 60;
};

TEST(Fuzz, Exports) {
  Fuzz("exports", [](const std::string& name, Dice& dice) {
    const Sample& sample = dice.Pick(Samples());
    // The host is built and destroyed inside the function given to Watch, so that freeing the
    // context and the bound memory is part of what is watched. It goes on with its own copy of the
    // dice.
    Watch(name, sample.text, [&] { ErraticHost(dice, sample).Play(); });
  });
}

}  // namespace
}  // namespace talmic::test
