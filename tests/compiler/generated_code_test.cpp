// What a host can tell of the generated code: its limits, the life of its temporaries and the
// description of its procedures.

#include <gtest/gtest.h>

#include "platform/com/type_info.h"
#include "tests/support/script.h"
#include "tests/support/small_stack.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Probes the generated code from the host's side. Very long expressions are compiled and run on a
// small stack, programs are built to lie just within or beyond the size limits, and a probe object
// counts references while statements run. The last test reads the type information that a compiled
// script offers through its IDispatch, then compiles again to see that the same dispatch object
// keeps up.
TEST(GeneratedCode, LongExpressionsNeedLittleStack) {
  OnSmallStack([] {
    EXPECT_EQ(Printed("Print 0" + Repeated(" + 1", 5000)), "5000");
    EXPECT_EQ(Printed("Const c = 0" + Repeated(" + 1", 5000) + "\nPrint c"), "5000");
    EXPECT_EQ(Printed("Select Case 1\nCase " + Repeated("0, ", 5000) + "1: Print 1\nEnd Select"),
              "1");
    Script chain;
    // Either outcome will do, success or a refusal in the limit's own words. What the test rules
    // out is a stack overflow on the way.
    const HRESULT hr = chain.Compile("Print Err" + Repeated(".a", 5000));
    EXPECT_TRUE(hr == S_OK || hr == E_SCRIPT_LIMIT) << hr;
    if (hr == E_SCRIPT_LIMIT) {
      EXPECT_EQ(chain.LastError().detail, "Expression too complex");
    }
  });
}

TEST(GeneratedCode, TooManyInstructionsOrSlotsFailTheCompile) {
  // The end of the program is an instruction, too.
  EXPECT_EQ(Script().Run(Repeated("a = 1\n", 65279)), S_OK);
  // One line more than above: 65,280 assignments and the end of the program make 65,281
  // instructions.
  EXPECT_EQ(Script().Compile(Repeated("a = 1\n", 65280)), E_SCRIPT_TOO_LARGE);

  std::string records = "Type T\n";
  for (int i = 0; i < 1000; ++i) records += "f" + std::to_string(i) + " As Integer\n";
  records += "End Type\n";
  // The 66 records of 1,000 fields come to 66,000 slots, though each record alone is far smaller.
  for (int i = 0; i < 66; ++i) records += "Dim r" + std::to_string(i) + " As T\n";
  EXPECT_EQ(Script().Compile(records), E_SCRIPT_TOO_LARGE);
}

TEST(GeneratedCode, ATemporaryKeepsItsObjectForItsStatementOnly) {
  TestObject object, probe;
  probe.Define(L"Count", [&](const TestObject::Call& call) {
    call.result->vt = VT_I4;
    call.result->lVal = object.references;
    return S_OK;
  });
  Script script;
  talSetGlobalObjectVarW(script, L"o", &object);
  talSetGlobalObjectVarW(script, L"probe", &probe);
  // The first four zeros show that a temporary is gone once its statement, or the condition of an
  // If or a loop, is done. The If takes its Else branch because the object's value was set to 0.
  // With and Select Case keep their object for the whole block, hence 1 inside each; the object
  // tested by Case adds nothing. After the blocks the count is back to 0.
  ASSERT_EQ(script.Run(R"(
    Dim start, held(0)
    start = probe.Count
    Sub Show
      Print probe.Count - start
    End Sub
    Function Same()
      Set Same = o
    End Function

    o.Self.Self.Value = 0: Show
    Set held(0) = Same(): held(0).Echo 1: held(0) = 0: Show
    If o.Self Then Print "no" Else Show
    Do While Same() Is o
      Show
      Exit Do
    Loop
    With o.Self
      .Value = 1: Show
    End With
    Select Case o.Self
      Case o.Self: Show
    End Select
    Show)"),
            S_OK)
      << script.LastError();
  EXPECT_EQ(script.Output(), "0\n0\n0\n0\n1\n1\n0");
}

TEST(GeneratedCode, TheTypeInformationDescribesEachProcedure) {
  Script script;
  ASSERT_EQ(script.Compile(R"(
    Declare Sub Fill Lib "somewhere" (items() As Long, ByVal anything As Any)
    Function Area(ByVal width As Double, height) As Long
      Err.Clear
    End Function)"),
            S_OK);
  CComPtr2<IDispatch> dispatch;
  ASSERT_EQ(talGetScriptDispatch(script, dispatch.Put()), S_OK);
  CComPtr2<ITypeInfo> type;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_NEUTRAL, type.Put()), S_OK);

  // IDispatch's own functions may come first.
  const UINT count = TypeAttr(type.Get())->cFuncs;
  // The count is 2 for the script's own procedures, or 9 with the seven functions of IUnknown and
  // IDispatch before them. Counting from the end works in both cases.
  ASSERT_TRUE(count == 2 || count == 9) << count;

  const FuncDesc fill(type.Get(), count - 2);
  ASSERT_EQ(fill.Status(), S_OK);
  // An array parameter is described in three layers: a pointer, to a SAFEARRAY, of Long.
  const TYPEDESC& items = fill->lprgelemdescParam[0].tdesc;
  ASSERT_EQ(items.vt, VT_PTR);
  ASSERT_EQ(items.lptdesc->vt, VT_SAFEARRAY);
  EXPECT_EQ(items.lptdesc->lptdesc->vt, VT_I4);
  EXPECT_EQ(fill->lprgelemdescParam[1].tdesc.vt, VT_VOID);

  const FuncDesc area(type.Get(), count - 1);
  ASSERT_EQ(area.Status(), S_OK);
  EXPECT_EQ(area->elemdescFunc.tdesc.vt, VT_I4);
  EXPECT_EQ(area->lprgelemdescParam[0].tdesc.vt, VT_R8);
  // Both names differ in case from the script, so the lookup has to ignore case.
  wchar_t function[] = L"area", parameter[] = L"HEIGHT";
  wchar_t* names[] = {function, parameter};
  DISPID ids[2];
  ASSERT_EQ(type->GetIDsOfNames(names, 2, ids), S_OK);
  EXPECT_EQ(ids[0], area->memid);
  // The id of a parameter is its position from 0, so height, the second one, has 1.
  EXPECT_EQ(ids[1], 1);

  ASSERT_EQ(script.Compile("Sub Height\nEnd Sub"), S_OK);
  // The dispatch object was fetched before this compile and must still find the new procedure. The
  // name passed is "HEIGHT", until now just a parameter.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &names[1], 1, LOCALE_NEUTRAL, ids), S_OK);
}

}  // namespace
}  // namespace talmic::test
