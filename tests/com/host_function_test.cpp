// Functions that the host supplies: by address, or through the undefined-function callback.
#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

BSTR WINAPI ShoutW(const wchar_t* text, BSTR* echo) {
  (*echo)[0] = text[0];
  return Bstr(text + std::wstring(L"!")).Detach();
}

// Frees the caller's text and gives it a longer one in its place.
void WINAPI Lengthen(BSTR* text) {
  const std::wstring longer = std::wstring(*text) + L" and much more besides";
  SysReAllocString(text, longer.c_str());
}

BSTR WINAPI ShoutA(const char* text, char** echo) {
  (*echo)[0] = text[0];
  const std::string loud = text + std::string("!");
  return SysAllocStringByteLen(loud.data(), loud.size());
}

VARIANT* WINAPI Swap(VARIANT* result, TalContext context, VARIANT in, VARIANT* inOut) {
  Script::Of(context).printed.push_back("called");
  *result = std::exchange(*inOut, VARIANT{});
  VariantCopy(inOut, &in);
  return result;
}

IDispatch* WINAPI Same(IDispatch* object) {
  object->AddRef();
  return object;
}

float WINAPI Sum(short a, float b, double c, VARIANT_BOOL d) { return a + b + c + d; }

template <auto kFunction, typename Char>
FARPROC CALLBACK Offer(TalContext, const Char*) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(kFunction));
}

TEST(HostFunction, GetsTextInTheFormOfTheCallback) {
  const std::string text = R"(Declare Function Shout(ByVal s As String, echo As String) As String
                              Dim echo As String
                              echo = "..."
                              Print Shout("hey", echo) & echo)";
  Script wide, ansi;
  talRegisterGetProcAddrCallbackW(wide, Offer<ShoutW>);
  talRegisterGetProcAddrCallbackA(ansi, Offer<ShoutA>);
  wide.Run(text);
  ansi.Run(text);
  EXPECT_EQ(wide.Output(), "hey!h..");
  EXPECT_EQ(ansi.Output(), "hey!h..");
}

TEST(HostFunction, MayReplaceAStringPassedByReference) {
  Script script;
  talRegisterGetProcAddrCallbackW(script, Offer<Lengthen>);
  script.Run(R"(Declare Sub Lengthen(s As String)
                Dim s As String
                s = "short"
                Lengthen s
                Lengthen s
                Print s)");
  EXPECT_EQ(script.Output(), "short and much more besides and much more besides")
      << script.LastError();
}

TEST(HostFunction, TakesAndReturnsVariantsAndTheContext) {
  Script script(TAL_OPTION_PASS_CONTEXT);
  talRegisterGetProcAddrCallbackW(script, Offer<Swap>);
  script.Run(R"(Declare Function Swap(ByVal fresh, held) As Variant
                v = "old"
                Print Swap(2.5, v) & " " & v)");
  EXPECT_EQ(script.Output(), "called\nold 2.5");
}

TEST(HostFunction, TakesEveryKindOfNumberAndZeroForTheMissing) {
  Script script;
  talRegisterGetProcAddrCallbackW(script, Offer<Sum>);
  script.Run(
      R"(Declare Function Sum(ByVal a%, ByVal b!, ByVal c#, Optional ByVal d As Boolean) As Single
                Print Sum(-2, 0.5, 10, True) & " " & Sum(-2, 0.5, 10))");
  EXPECT_EQ(script.Output(), "7.5 8.5") << script.LastError();
}

TEST(HostFunction, HandsOverTheObjectItReturns) {
  TestObject host;
  Script script;
  talSetGlobalObjectVarW(script, L"host", &host);
  talRegisterGetProcAddrCallbackW(script, Offer<Same>);
  script.Run("Declare Function Same(ByVal o As Object) As Object \n Print Same(host) Is host");
  EXPECT_EQ(script.Output(), "True") << script.LastError();
}

HRESULT CALLBACK OnUndefined(TalContext, const wchar_t* name, DISPPARAMS* arguments,
                             VARIANT* result) {
  if (name == std::wstring_view(L"Refuse")) return DISP_E_OVERFLOW;
  if (name != std::wstring_view(L"First")) return DISP_E_UNKNOWNNAME;
  return VariantCopyInd(result, &arguments->rgvarg[arguments->cArgs - 1]);
}

TEST(UndefinedFunction, IsCarriedOutOrRefusedByTheHost) {
  Script script;
  talRegisterUndefFuncCallbackW(script, OnUndefined);
  script.Run(R"(s$ = "text"
                Print First(s$, 2) & First(1.5)
                On Error Resume Next
                Refuse 1
                Print Err.Number
                On Error GoTo 0
                Unheard 1)");
  EXPECT_EQ(script.Output(), "text1.5\n6");
  EXPECT_EQ(script.LastError().number, 35);
  EXPECT_EQ(script.LastError().detail, "Unheard");
}

}  // namespace
}  // namespace talmic::test
