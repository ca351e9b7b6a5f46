// Calls into a script, and the objects and type libraries that a host gives it.

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Calls script procedures, built-in functions and object members through the engine's host API,
// and checks the statuses, results, printed text and reference counts that come back. The
// procedures below are compiled into a context and reached either by the talCallFunction calls or
// through the IDispatch that talGetScriptDispatch hands out. Arguments travel in DISPPARAMS, where
// positional values stand last first. Some tests count references or name lookups on a TestObject,
// so the order of their set, reset and free calls is part of what they check.
constexpr char kProcedures[] =
    "Function Minus(ByVal a As Long, b) As Double\nMinus = a - b\nEnd Function\n"
    "Sub Bump(n As Long)\nn = n + 1\nEnd Sub\n"
    "Sub Fail\nPrint 1 / Len(\"\")\nEnd Sub\n";

// Returns a failed name lookup as it is, so an unknown name can be told from a call that fails. No
// EXCEPINFO is passed, so a test that wants an error's number or text has to call the object
// itself.
HRESULT Invoke(IDispatch* object, const wchar_t* name, DISPPARAMS arguments = {},
               VARIANT* result = nullptr) {
  DISPID id = 0;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(&name), 1, 0, &id);
  if (FAILED(hr)) return hr;
  return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &arguments, result, nullptr, nullptr);
}

TEST(Calls, PassArgumentsAsAutomationDoes) {
  Script script;
  ASSERT_EQ(script.Compile(kProcedures), S_OK);
  EXPECT_EQ(talCallFunctionW(script, L"Nope", nullptr, nullptr), E_SCRIPT_NO_PROCEDURE);

  // The same array is read in two ways. By position the last value comes first, so a = 9 and b = 2
  // give 7. With names, operands[0] goes to DISPID 0, so a = 2 and b = 9 give -7.
  VARIANT operands[] = {{.vt = VT_I2, .iVal = 2}, {.vt = VT_I2, .iVal = 9}};
  DISPID inOrder[] = {0, 1};
  DISPPARAMS positional{operands, nullptr, 2, 0};
  DISPPARAMS named{operands, inOrder, 2, 2};
  OwnedVariant result;
  EXPECT_EQ(talCallFunctionA(script, "minus", &positional, &result), S_OK);
  EXPECT_TRUE(result.vt == VT_R8 && result.dblVal == 7);
  EXPECT_EQ(talCallFunctionA(script, "minus", &named, &result), S_OK);
  EXPECT_EQ(result.dblVal, -7);

  // Bump's parameter is by reference, so its increment has to land in this variable and not in a
  // copy.
  LONG counter = 1;
  VARIANT reference{.vt = VT_I4 | VT_BYREF, .plVal = &counter};
  DISPPARAMS byReference{&reference, nullptr, 1, 0};
  EXPECT_EQ(talCallFunctionW(script, L"Bump", &byReference, nullptr), S_OK);
  EXPECT_EQ(counter, 2);
}

TEST(Calls, FillInWhatIsLeftOutAndIgnoreWhatIsOver) {
  Script script;
  ASSERT_EQ(script.Compile("Function Show(n As Long, s As String, v)\n"
                           "Print n, Len(s), IsMissing(v)\nShow = s\nEnd Function\n"),
            S_OK);
  const Bstr word(L"word");
  // The VARIANT borrows the string that `word` owns, so `word` must outlive each call and nothing
  // here may clear `text`.
  const VARIANT text{.vt = VT_BSTR, .bstrVal = word.Get()};
  // Read from the end: n takes the double 2 as a Long, s and v take "word", and the fourth value,
  // at index 0, is ignored. That prints "2 4 False". With a count of 1 the only value is "word",
  // which cannot become the Long n, so the call fails before it prints.
  VARIANT four[] = {text, text, text, {.vt = VT_R8, .dblVal = 2}};
  DISPPARAMS tooMany{four, nullptr, 4, 0};
  DISPPARAMS onlyText{four, nullptr, 1, 0};
  OwnedVariant result;
  EXPECT_EQ(talCallFunctionA(script, "Show", nullptr, nullptr), S_OK);
  EXPECT_EQ(talCallFunctionA(script, "Show", &tooMany, &result), S_OK);
  EXPECT_TRUE(result.vt == VT_BSTR && BstrView(result.bstrVal) == L"word");
  EXPECT_EQ(talCallFunctionA(script, "Show", &onlyText, nullptr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(script.Output(), "0 0 True\n2 4 False");

  // The script defines no UCase, so the name resolves to the built-in function through the same
  // entry point.
  OwnedVariant upper;
  EXPECT_EQ(talCallFunctionA(script, "UCase", &onlyText, &upper), S_OK);
  EXPECT_TRUE(upper.vt == VT_BSTR && BstrView(upper.bstrVal) == L"WORD");
}

TEST(Calls, GiveABuiltinItsArgumentsByPlaceOrByNameAndLeaveOutTheMissing) {
  const Bstr letters(L"abcdef");
  const VARIANT text{.vt = VT_BSTR, .bstrVal = letters.Get()};
  const VARIANT two{.vt = VT_I4, .lVal = 2};
  const VARIANT missing{.vt = VT_ERROR, .scode = DISP_E_PARAMNOTFOUND};
  const struct {
    const char* name;
    std::vector<VARIANT> arguments;  // the named ones first, then the others from the last
    std::vector<DISPID> names;       // written below as DISPID := value
    const wchar_t* result;
  } kCases[] = {
      {"Right", {two, text}, {1}, L"ef"},            // Right("abcdef", 1 := 2)
      {"Right", {two, text}, {1, 0}, L"ef"},         // Right(1 := 2, 0 := "abcdef")
      {"Right", {text, two}, {0, 1}, L"ef"},         // Right(0 := "abcdef", 1 := 2)
      {"Mid", {missing, two, text}, {}, L"bcdef"},   // Mid("abcdef", 2, missing)
      {"Mid", {missing, two, text}, {2}, L"bcdef"},  // Mid("abcdef", 2, 2 := missing)
      {"StrComp", {text, missing}, {}, L"-1"},       // StrComp(missing, "abcdef")
      {"IsMissing", {missing}, {}, L"True"},         // IsMissing(missing)
  };
  Script script;
  for (const auto& call : kCases) {
    SCOPED_TRACE(&call - kCases);
    // DISPPARAMS takes pointers to non-const data while the table is const, so each call works on
    // copies.
    std::vector<VARIANT> arguments = call.arguments;
    std::vector<DISPID> names = call.names;
    DISPPARAMS params{arguments.data(), names.data(), static_cast<UINT>(arguments.size()),
                      static_cast<UINT>(names.size())};
    OwnedVariant result, shown;
    EXPECT_EQ(talCallFunctionA(script, call.name, &params, &result), S_OK);
    // Brings results of different types to text for one comparison. VARIANT_ALPHABOOL makes a
    // Boolean read "True", while the number from StrComp still reads "-1".
    VariantChangeType(&shown, &result, VARIANT_ALPHABOOL, VT_BSTR);
    EXPECT_EQ(BstrView(shown.bstrVal), call.result);
  }
  EXPECT_TRUE(script.errors.empty()) << script.LastError();
}

TEST(Calls, TakeABooleanVariantAsAnInteger) {
  Script script;
  ASSERT_EQ(script.Compile("Dim held\nFunction Kind(v)\nKind = TypeName(v) & v\nEnd Function\n"),
            S_OK);
  // VARIANT_TRUE is -1, and the script sees it as an Integer, hence "Integer-1". The global below
  // keeps the same conversion: it is read back as VT_I2, not VT_BOOL.
  VARIANT truth{.vt = VT_BOOL, .boolVal = VARIANT_TRUE};
  DISPPARAMS arguments{&truth, nullptr, 1, 0};
  OwnedVariant result;
  EXPECT_EQ(talCallFunctionA(script, "Kind", &arguments, &result), S_OK);
  EXPECT_TRUE(result.vt == VT_BSTR && BstrView(result.bstrVal) == L"Integer-1");

  EXPECT_EQ(talSetGlobalVariantVarA(script, "held", truth), S_OK);
  EXPECT_EQ(talGetGlobalVariantVarA(script, "held", &result), S_OK);
  EXPECT_TRUE(result.vt == VT_I2 && result.iVal == -1);
}

TEST(ScriptDispatch, CallsProceduresAndOutlivesTheHandle) {
  // Counts 1 for itself and 1 more while the script's global holds it, so it shows when the
  // script's state is really let go.
  TestObject witness;
  Script script;
  talSetGlobalObjectVarW(script, L"Witness", &witness);
  ASSERT_EQ(script.Compile(kProcedures), S_OK);
  CComPtr2<IDispatch> dispatch;
  CComPtr2<IDispatch> again;
  ASSERT_EQ(talGetScriptDispatch(script, dispatch.Put()), S_OK);
  ASSERT_EQ(talGetScriptDispatch(script, again.Put()), S_OK);
  EXPECT_TRUE(dispatch == again);
  // Both pointers are the same object, so this one must go now for the later reset of `dispatch`
  // to drop the last reference.
  again.Reset();
  script.Free();

  EXPECT_EQ(Invoke(dispatch.Get(), L"Nope"), DISP_E_UNKNOWNNAME);
  EXPECT_TRUE(FAILED(Invoke(dispatch.Get(), L"Fail")));
  VARIANT operands[] = {{.vt = VT_I2, .iVal = 2}, {.vt = VT_I2, .iVal = 9}};
  OwnedVariant result;
  EXPECT_EQ(Invoke(dispatch.Get(), L"MINUS", {operands, nullptr, 2, 0}, &result), S_OK);
  EXPECT_EQ(result.dblVal, 7);

  CComPtr2<ITypeInfo> info;
  Bstr name;
  EXPECT_EQ(dispatch->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);
  ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.Put()), S_OK);
  info->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
  EXPECT_EQ(name.View(), L"Script");

  // The handle was freed above, yet the count is still 2: the dispatch object keeps the globals
  // alive until it is released itself.
  EXPECT_EQ(witness.references, 2);
  dispatch.Reset();
  EXPECT_EQ(witness.references, 1);
}

TEST(ScriptDispatch, GivesTheNumberOfAFailureToItsCaller) {
  Script callee;
  ASSERT_EQ(callee.Compile("Sub Divide\nPrint 1 / Len(\"\")\nEnd Sub\n"
                           "Sub Own\nErr.Raise 1234, \"Here\", \"Mine failed\"\nEnd Sub\n"),
            S_OK);
  CComPtr2<IDispatch> dispatch;
  ASSERT_EQ(talGetScriptDispatch(callee, dispatch.Put()), S_OK);

  Script caller;
  talSetGlobalObjectVarW(caller, L"Other", dispatch.Get());
  // Err.Clear keeps the first failure from being read again should Other.Own raise nothing.
  EXPECT_EQ(caller.Run("On Error Resume Next\n"
                       "Other.Divide\nPrint Err.Number & \": \" & Err.Description\nErr.Clear\n"
                       "Other.Own\nPrint Err.Number & \": \" & Err.Description\n"),
            S_OK);
  EXPECT_EQ(caller.Output(), "11: Division by zero\n1234: Mine failed");

  const wchar_t* name = L"Divide";
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(&name), 1, 0, &id), S_OK);
  DISPPARAMS none{};
  EXCEPINFO info{};
  EXPECT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  // The script's error number sits in the low word under FACILITY_CONTROL, so 11 becomes
  // 0x800A000B. That is how the calling script above gets back to Err.Number 11.
  EXPECT_EQ(info.scode, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 11));
  EXPECT_EQ(BstrView(info.bstrDescription), L"Division by zero");
  EXPECT_GT(SysStringLen(info.bstrSource), 0u);
  // Strings returned in an EXCEPINFO belong to the caller, which has to free them.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  // A caller that takes no exception gets the engine's code.
  EXPECT_EQ(Invoke(dispatch.Get(), L"Divide"), E_SCRIPT_RUNTIME);
}

TEST(DefaultDispatch, TakesOverOneReference) {
  TestObject object;
  Script script;
  // This is the reference that the context takes over. The count stays at 2 after the first set,
  // so none is added, and falls to 1 when nullptr replaces the object.
  object.AddRef();
  EXPECT_EQ(talSetDefaultDispatch(script, 0, &object), S_OK);
  EXPECT_EQ(object.references, 2);
  EXPECT_EQ(talSetDefaultDispatch(script, 0, nullptr), S_OK);
  EXPECT_EQ(object.references, 1);
}

TEST(DefaultDispatch, LendsItsMembersToTheScript) {
  CLSID dictionary;
  // A raw pointer on purpose of ownership: the reference from CoCreateInstance passes to the
  // context below, so a release here would be one too many.
  IDispatch* object = nullptr;
  ASSERT_EQ(CLSIDFromProgID(L"Scripting.Dictionary", &dictionary), S_OK);
  ASSERT_EQ(CoCreateInstance(dictionary, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)),
            S_OK);
  Script script;
  talSetDefaultDispatch(script, 0, object);
  EXPECT_EQ(script.Run("Add \"a\", 1\nAdd \"b\", 2\nPrint Count"), S_OK) << script.LastError();
  EXPECT_EQ(script.Output(), "2");
}

TEST(DispIds, AreCachedOnRequestUntilCleared) {
  TestObject object;
  Script script(TAL_OPTION_CACHE_DISPIDS);
  talSetGlobalObjectVarW(script, L"Host", &object);
  ASSERT_EQ(script.Run("Print Host.Echo(1)"), S_OK);
  // Taken after the first run, so the test does not depend on how many lookups that run needed. A
  // repeated run adds none, and the first run after clearing adds exactly one.
  const int lookups = object.lookups;
  talExecute(script);
  EXPECT_EQ(object.lookups, lookups);
  EXPECT_EQ(talClearDispIDCache(script), S_OK);
  talExecute(script);
  EXPECT_EQ(object.lookups, lookups + 1);
}

TEST(TypeLibraries, AContextTakesOne) {
  Script script;
  EXPECT_EQ(talAddTypeLibReference(script, nullptr), E_INVALIDARG);
  // A failed load does not use up the context's one place, as the next call still succeeds. Only
  // the library after that meets the limit.
  EXPECT_TRUE(FAILED(talAddTypeLibFileRefA(script, "missing.tlb", 0)));
  EXPECT_EQ(talAddTypeLibFileRefA(script, "scrrun.dll", 0), S_OK);
  EXPECT_EQ(talAddTypeLibFileRefW(script, L"stdole2.tlb", 0), E_SCRIPT_LIMIT);
  // ForAppending is a constant of the scripting runtime's type library, so the 8 shows that its
  // names reach the script.
  script.Run("Print ForAppending");
  EXPECT_EQ(script.Output(), "8");
}

TEST(HtmlDialog, NeedsAReadableFile) {
  EXPECT_EQ(talShowHTMLDialogW(L"missing.htm", nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace talmic::test
