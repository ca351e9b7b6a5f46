// How a script's late-bound calls look to the object that receives them.
#include <gtest/gtest.h>

#include "platform/com_ptr.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

using Call = TestObject::Call;

// Runs small scripts against an object that they know as host, and checks what a late-bound call
// carries in and what may come back out. A test gives host a member with Define, whose lambda sees
// the flags, the arguments and the result slot; Run then executes the text and hands back what it
// printed. Other tests count references instead, and their outcome depends on when the script and
// its objects go. Two tests take no TestObject: one lends the script a dictionary as its default
// object, the other a type library.
class MemberCall : public testing::Test {
 protected:
  MemberCall() { talSetGlobalObjectVarW(script, L"host", &host); }

  // Expects rather than asserts success, because a fatal assertion needs a void function. After a
  // failed run the caller still gets what was printed so far, and the error text is in the test's
  // message.
  std::string Run(const std::string& text) {
    EXPECT_EQ(script.Run(text), S_OK) << script.LastError();
    return script.Output();
  }

  // Must stay above script: members are destroyed in reverse order, so the script drops its
  // references before this object goes.
  TestObject host;
  Script script;
};

TEST_F(MemberCall, TellsMethodsGetsAndPutsApart) {
  std::vector<std::tuple<WORD, UINT, UINT>> seen;
  host.Define(L"Member", [&](const Call& call) {
    seen.emplace_back(call.flags, call.arguments.cArgs, call.arguments.cNamedArgs);
    // In both kinds of put the new value is the one named argument, and it stands first in rgvarg,
    // ahead of any index.
    if (call.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      EXPECT_EQ(call.arguments.rgdispidNamedArgs[0], DISPID_PROPERTYPUT);
      // A plain put passes the string itself, while Set passes a reference to the object variable.
      EXPECT_EQ(call.arguments.rgvarg[0].vt,
                call.flags == DISPATCH_PROPERTYPUT ? VT_BSTR : VT_BYREF | VT_DISPATCH);
    }
    return S_OK;
  });
  Run("s$ = \"v\" \n host.Member 1, 2 \n x = host.Member \n host.Member(1) = s$ \n"
      "Dim o As Object \n Set o = host \n Set host.Member = o");
  // The second entry has both flags because a call without arguments whose result is used may mean
  // a method or a property. In the third, host.Member(1) = s$ counts two arguments, the index 1
  // and the new value, of which one is named.
  EXPECT_EQ(seen, (decltype(seen){{DISPATCH_METHOD, 2, 0},
                                  {DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0, 0},
                                  {DISPATCH_PROPERTYPUT, 2, 1},
                                  {DISPATCH_PROPERTYPUTREF, 1, 1}}));
}

TEST_F(MemberCall, ChangesVariablesButNotValues) {
  host.Define(L"Change", [](const Call& call) {
    VARIANT& argument = call.Argument(0);
    if (argument.vt == (VT_BYREF | VT_I4)) *argument.plVal += 1;
    // Frees the old string and stores the new one in the script's own variable, so no further
    // release is needed here.
    if (argument.vt == (VT_BYREF | VT_BSTR)) SysReAllocString(argument.pbstrVal, L"changed");
    // An undeclared type arrives as a reference to the whole VARIANT, so the callee can change the
    // type as well as the value.
    if (argument.vt == (VT_BYREF | VT_VARIANT)) {
      VariantChangeType(argument.pvarVal, argument.pvarVal, 0, VT_R8);
    }
    return S_OK;
  });
  // The Long n and the element a(1) go from 0 to 1 and the constant stays 9, which prints "119".
  // The variable s takes all of "changed", f keeps the four characters that it has room for, and v
  // turns from the string "1.5" into a Double.
  EXPECT_EQ(Run(R"(Const limit As Long = 9
                   Dim n As Long, a(1) As Long, s As String, f As String * 4, v
                   v = "1.5"
                   host.Change n : host.Change a(1) : host.Change limit
                   host.Change s : host.Change f : host.Change v
                   Print n & a(1) & limit & " " & s & " " & f & " " & TypeName(v))"),
            "119 changed chan Double");
}

TEST_F(MemberCall, BindsNamedArguments) {
  host.Define(L"Digits",
              [](const Call& call) {
                *call.result = {};
                call.result->vt = VT_I4;
                for (UINT position = 0; position < 3; ++position) {
                  VARIANT digit{};
                  // DispGetParam looks among the positional arguments first and then for a named
                  // one whose DISPID equals the position, so the order in which the script wrote
                  // the names does not matter.
                  DispGetParam(&call.arguments, position, VT_I4, &digit, nullptr);
                  // Builds the number digit by digit: 1, then 12, then 123. An argument bound to
                  // the wrong parameter would change the order of the digits.
                  call.result->lVal = call.result->lVal * 10 + digit.lVal;
                }
                return S_OK;
              },
              {L"first", L"middle", L"last"});
  EXPECT_EQ(Run("Print host.Digits(1, last:=3, middle:=2)"), "123");
}

// A callee may replace an array that it gets by reference, but only with one of its type.
TEST_F(MemberCall, TakesBackOnlyAnArrayOfItsOwnType) {
  host.Define(L"Replace", [](const Call& call) {
    // Refers to the script's own array pointer, so that the exchange below replaces the array in
    // place.
    SAFEARRAY*& array = *call.Argument(0).pparray;
    const VARTYPE type = call.Argument(1).iVal;
    // The new array, with indexes 0 to 2, is in place before the old one is destroyed, so the
    // variable does not point to freed memory in between.
    SafeArrayDestroy(std::exchange(array, SafeArrayCreateVector(type, 0, 3)));
    LONG index = 2;
    LONG seven = 7;
    if (type == VT_I4) SafeArrayPutElement(array, &index, &seven);
    return S_OK;
  });
  // In the first row the types agree, so the script sees the new upper bound 2 and the 7 stored
  // there. The others end in error 13, a type mismatch, even where an array of Object is given one
  // of IUnknown.
  const std::tuple<const char*, VARTYPE, const char*> kCases[] = {
      {"Dim a() As Long", VT_I4, "2 7"},        {"Dim a(5) As Long", VT_BSTR, "13"},
      {"Dim a(5) As String", VT_I4, "13"},      {"Dim a(5) As Object", VT_I4, "13"},
      {"Dim a(5) As Object", VT_UNKNOWN, "13"},
  };
  for (const auto& [declaration, type, output] : kCases) {
    // Hides the fixture's script, so that a declaration or an error of one case does not reach the
    // next. The member defined on host serves all of them.
    Script script;
    talSetGlobalObjectVarW(script, L"host", &host);
    script.Run(std::string(declaration) + "\nOn Error Resume Next\nhost.Replace a, " +
               std::to_string(type) + "\nIf Err Then Print Err.Number Else Print UBound(a), a(2)");
    EXPECT_EQ(script.Output(), output) << declaration << " " << type << script.LastError();
  }
}

TEST_F(MemberCall, TakesMoreArgumentsThanFitInline) {
  host.Define(L"Last", [](const Call& call) {
    // Argument counts in the script's order, the reverse of rgvarg, so the highest index is what
    // was written last. VariantCopyInd follows a reference and gives the result a copy of its own.
    return VariantCopyInd(call.result, &call.Argument(call.arguments.cArgs - 1));
  });
  std::string arguments;
  // Forty variables and the closing literal make 41 arguments.
  for (int i = 0; i < 40; ++i) arguments += "v, ";
  EXPECT_EQ(Run("v = \"x\" \n Print host.Last(" + arguments + "\"end\")"), "end");
}

TEST(DispIds, AreKeptOnlyOnRequest) {
  // The loop reaches a member ten times. With the option, one lookup each for Echo and Value
  // serves all five rounds; without it the test expects six. The counts are exact, so a change in
  // either mode shows up here.
  for (const auto& [options, lookups] : {std::pair(0, 6), {TAL_OPTION_CACHE_DISPIDS, 2}}) {
    TestObject host;
    Script script(options);
    talSetGlobalObjectVarW(script, L"host", &host);
    ASSERT_EQ(script.Run("For i = 1 To 5 \n host.Echo i \n x = host.Value \n Next"), S_OK);
    EXPECT_EQ(host.lookups, lookups);
  }
}

TEST_F(MemberCall, ADefaultMemberOfOneObjectIsNotTakenForAnothers) {
  TestObject other;
  host.value.vt = VT_I2;
  host.value.iVal = 5;
  // The same o.Value is executed twice, first on host and then on Err. An id kept from the first
  // round must not be used on the second object, which has no such member: the second Print is
  // skipped and error 438 remains.
  Run(R"(Dim o As Object
         Set o = host
         On Error Resume Next
         For i = 1 To 2
           Print o.Value
           Set o = Err
         Next
         Print Err.Number)");
  EXPECT_EQ(script.Output(), "5\n438");
}

// The object's own destructor checks its count.
TEST_F(MemberCall, GivesEveryReferenceBack) {
  // Calls script.Run directly because the last call in Main is meant to fail, while temporaries
  // and variables of many kinds still hold the object.
  script.Run(R"(Type Holder
                  item As Object
                  extra As Variant
                End Type
                Dim kept(2) As Object, mixed(2), h As Holder, v
                Sub Main
                  Dim o As Object
                  Set o = host.Self.Self
                  Set v = host.Echo(o)
                  Set kept(1) = host.Echo(v)
                  Set mixed(1) = Pass(o)
                  Set h.item = o
                  Set h.extra = o
                  host.Echo kept(1)
                  With host.Self
                    .Echo host
                  End With
                  On Error Resume Next
                  host.Self.Fail v, host.Self
                  host.Missing host.Self
                  On Error GoTo 0
                  host.Echo host.Self.Fail
                End Sub
                Function Pass(ByVal x As Object) As Object
                  Set Pass = x
                End Function)");
  EXPECT_EQ(script.LastError().message, "Error on line: 22 - It failed");
  EXPECT_EQ(script.LastError().number, 1234);
  // The globals v, kept, mixed and h outlive the failed run and still hold the object. Their
  // references go with the script, before host is destroyed.
  EXPECT_GT(host.references, 2);
}

TEST(DefaultObject, LendsItsMembersToTheScript) {
  CComPtr2<IDispatch> dictionary;
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"Scripting.Dictionary", &clsid), S_OK);
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, dictionary.PutVoid()),
            S_OK);
  Script script;
  // Copying the pointer adds a reference and Detach gives it away, so the script owns one and the
  // test keeps its own.
  talSetDefaultDispatch(script, 0, CComPtr2(dictionary).Detach());
  EXPECT_EQ(script.Run("Add \"key\", 5 \n Print Exists(\"key\") & Count"), S_OK)
      << script.LastError();
  EXPECT_EQ(script.Output(), "True1");
  script.Free();
  // The script has been freed, so the test's reference must be the last and Release must return 0.
  // Detach keeps the smart pointer from releasing a second time.
  EXPECT_EQ(dictionary.Detach()->Release(), 0u);
}

TEST(HostTypeLibrary, LendsItsConstantsAndClasses) {
  Script script;
  ASSERT_EQ(talAddTypeLibFileRefW(script, L"scrrun.dll", 0), S_OK);
  // The class is named both with and without its library. TextCompare has to be set while the
  // dictionary is empty; it lets "KEY" find "Key", whose value ForAppending is 8.
  EXPECT_EQ(script.Run(R"(Dim words As Dictionary
                          Set words = New Scripting.Dictionary
                          words.CompareMode = TextCompare
                          words.Add "Key", ForAppending
                          Print words("KEY"))"),
            S_OK)
      << script.LastError();
  EXPECT_EQ(script.Output(), "8");
}

// Whatever holds the object holds one reference, for as long as it holds it.
TEST_F(MemberCall, KeepsOneReferenceForEachHolder) {
  TestObject probe;
  probe.Define(L"Count", [&](const Call& call) {
    // Reports the count at the moment of the call. The script subtracts the count it read at the
    // start, so the output shows only what its own holders added.
    call.result->vt = VT_I4;
    call.result->lVal = host.references;
    return S_OK;
  });
  talSetGlobalObjectVarW(script, L"probe", &probe);
  // Two elements give 2, the loop variable makes it 3, and clearing both gives 0. Deep runs for n
  // = 2, 1 and 0, each with its own local, hence 3 and then 0 after the return. SetIt leaves 1 in
  // o, and mixed(0) holds 1 after o is cleared. The static s holds 1 however often Keep runs; x
  // adds a second until Empty takes it away.
  EXPECT_EQ(Run(R"(Dim start, kept(3) As Object, mixed()
                   start = probe.Count
                   Main
                   Sub Show
                     Print probe.Count - start
                   End Sub
                   Sub Main
                     Set kept(0) = host: Set kept(1) = host: Show
                     For Each e In kept
                       Exit For
                     Next
                     Show
                     Set e = Nothing: Erase kept: Show
                     Deep 2: Show
                     Dim o As Object
                     SetIt o: Show
                     Set o = Nothing
                     ReDim mixed(1)
                     mixed(0) = host.Self: Show
                     ReDim mixed(1): Keep: Keep: Show
                     x = Make(): Show
                     Set x = Make(): x = Empty: Show
                   End Sub
                   Sub Deep(n)
                     Dim local As Object
                     Set local = host
                     If n > 0 Then Deep n - 1 Else Show
                   End Sub
                   Sub SetIt(p As Object)
                     Set p = host
                   End Sub
                   Sub Keep
                     Static s As Object
                     Set s = host
                   End Sub
                   Function Make() As Object
                     Set Make = host.Self
                   End Function)"),
            "2\n3\n0\n3\n0\n1\n1\n1\n2\n1");
  // The local probe is destroyed before the fixture's script, so the script has to let go of it
  // here.
  script.Free();
}

}  // namespace
}  // namespace talmic::test
