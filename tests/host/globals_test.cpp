// Reading and writing a script's globals by name.

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

class Globals : public testing::Test {
 protected:
  // The script is compiled but not run, so the globals must be reachable by name from then on.
  // Show prints them when a test calls it.
  void SetUp() override {
    ASSERT_EQ(script.Compile("Dim i As Integer, b As Boolean, l As Long, f As Single, d As Double\n"
                             "Dim s As String, v, o As Object, a(3) As Long\n"
                             "Sub Show\nPrint i, l, f, d, s, v, a(2)\nEnd Sub\n"),
              S_OK);
  }

  // The text of an expression, or the failure in its place.
  std::string Watch(const wchar_t* expression) {
    // Starts with "old" so that a call which leaves the buffer alone can be told from one that
    // empties it.
    wchar_t text[32] = L"old";
    const HRESULT hr = talGetVarValueStringW(script, expression, text, std::size(text));
    // "none" means E_INVALIDARG together with an emptied buffer. With any other failure the text
    // is returned as it was left, which is usually empty.
    return hr == E_INVALIDARG && !*text ? "none" : std::string(text, text + wcslen(text));
  }

  // Outlives the script, which may hold references to it until it is destroyed.
  TestObject object;
  Script script;
};

TEST_F(Globals, AreSetAndReadWithConversion) {
  LONG index = 2;
  LONG element = 7;
  EXPECT_EQ(talSetGlobalIntegerVarA(script, "I", -1), S_OK);
  EXPECT_EQ(talSetGlobalBooleanVarW(script, L"b", VARIANT_TRUE), S_OK);
  // A Double stored in a Long is rounded, and 2.5 has to become 3, not the even neighbour 2.
  EXPECT_EQ(talSetGlobalDoubleVarW(script, L"l", 2.5), S_OK);
  EXPECT_EQ(talSetGlobalSingleVarA(script, "f", 0.5f), S_OK);
  EXPECT_EQ(talSetGlobalLongVarW(script, L"d", 100000), S_OK);
  EXPECT_EQ(talSetGlobalStringVarA(script, "s", "12"), S_OK);
  EXPECT_EQ(talSetGlobalVariantVarA(script, "v", {.vt = VT_R8, .dblVal = 1.5}), S_OK);
  EXPECT_EQ(talSetGlobalArrayElementW(script, L"a", &index, &element), S_OK);
  talCallFunctionA(script, "Show", nullptr, nullptr);
  EXPECT_EQ(script.Output(), "-1 3 0.5 100000 12 1.5 7");

  short i = 0;
  VARIANT_BOOL b = 0;
  float f = 0;
  double d = 0;
  OwnedVariant s;
  EXPECT_EQ(talGetGlobalIntegerVarW(script, L"s", &i), S_OK);
  EXPECT_EQ(talGetGlobalBooleanVarA(script, "b", &b), S_OK);
  EXPECT_EQ(talGetGlobalSingleVarW(script, L"v", &f), S_OK);
  EXPECT_EQ(talGetGlobalDoubleVarA(script, "l", &d), S_OK);
  EXPECT_EQ(talGetGlobalVariantVarW(script, L"s", &s), S_OK);
  // The assignment clears element and yields it again for its address, so the 7 checked below must
  // come from this call.
  EXPECT_EQ(talGetGlobalArrayElementA(script, "a", &index, &(element = 0)), S_OK);
  EXPECT_EQ(std::tuple(i, b, f, d, element), std::tuple(12, VARIANT_TRUE, 1.5f, 3.0, 7));
  EXPECT_TRUE(s.vt == VT_BSTR && BstrView(s.bstrVal) == L"12");
}

TEST_F(Globals, RefuseWhatDoesNotFit) {
  LONG l = 4;
  short i = 0;
  char ansi[] = "text";
  EXPECT_EQ(talSetGlobalLongVarW(script, L"nope", 1), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(talGetGlobalLongVarA(script, "nope", &l), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(talSetGlobalLongVarA(script, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(talGetGlobalLongVarA(script, "l", nullptr), E_INVALIDARG);
  EXPECT_EQ(talSetGlobalLongRefA(script, "l", nullptr), E_INVALIDARG);
  // Null does not undo a binding either.
  IDispatch* bound = &object;
  // The bound variable counts as an owner of the object, so it needs a reference of its own.
  object.AddRef();
  EXPECT_EQ(talSetGlobalObjectRefW(script, L"o", &bound), S_OK);
  EXPECT_EQ(talSetGlobalObjectRefA(script, "o", nullptr), E_INVALIDARG);
  // Null is a valid value for the variable, though not for a binding. It goes through to the
  // host's variable, which is empty afterwards.
  EXPECT_EQ(talSetGlobalObjectVarA(script, "o", nullptr), S_OK);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(talSetGlobalLongRefA(script, "i", &l), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(talSetGlobalLongRefA(script, "a", &l), DISP_E_TYPEMISMATCH);
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 4);
  EXPECT_EQ(talSetGlobalArrayRefA(script, "a", &texts), DISP_E_TYPEMISMATCH);
  SafeArrayDestroy(texts);
  EXPECT_EQ(talGetGlobalArrayElementA(script, "l", &l, &l), DISP_E_TYPEMISMATCH);
  // The index is 4, one past the last element of a(3).
  EXPECT_EQ(talGetGlobalArrayElementA(script, "a", &l, &l), DISP_E_BADINDEX);
  EXPECT_EQ(talSetGlobalFixedStringRefA(script, "s", ansi), E_FAIL);
  // 100000 is more than an Integer can hold.
  EXPECT_EQ(talSetGlobalLongVarA(script, "i", 100000), E_FAIL);

  talSetGlobalStringVarA(script, "s", "no number");
  EXPECT_TRUE(FAILED(talGetGlobalIntegerVarA(script, "s", &i)));
  EXPECT_TRUE(FAILED(talSetGlobalLongVarA(script, "Show", 1)));
  OwnedVariant empty;
  // A procedure of the script and a built-in function: both names are known, so the answer is a
  // mismatch and not an unknown name.
  for (const char* notVariable : {"Show", "Sqr"}) {
    EXPECT_EQ(talSetGlobalVariantRefA(script, notVariable, &empty), DISP_E_TYPEMISMATCH);
  }
  EXPECT_TRUE(FAILED(talSetGlobalObjectVarW(script, L"Show", &object)));
  // The refused calls above must not have replaced Show by a variable.
  EXPECT_EQ(talCallFunctionA(script, "Show", nullptr, nullptr), S_OK);
}

// As the header says: the getters answer E_SCRIPT_RUNTIME and the setters E_FAIL, and both report
// the error, with no line, to the output callback.
TEST_F(Globals, AValueThatDoesNotConvertFailsWithItsError) {
  // Starts at 5 to show that the failing getter sets the result to 0.
  short i = 5;
  talSetGlobalStringVarA(script, "s", "no number");
  EXPECT_EQ(talGetGlobalIntegerVarA(script, "s", &i), E_SCRIPT_RUNTIME);
  EXPECT_EQ(std::tuple(i, script.LastError().number, script.LastError().line),
            std::tuple(short{0}, 13, 0));
  EXPECT_EQ(talSetGlobalLongVarA(script, "i", 100000), E_FAIL);
  // Number 6 is for a value that is too large, 13 for text that is no number, though the setter
  // returns E_FAIL for both.
  EXPECT_EQ(script.LastError().number, 6);
  EXPECT_EQ(talSetGlobalStringVarW(script, L"i", L"no number"), E_FAIL);
  EXPECT_EQ(script.LastError().number, 13);
}

TEST_F(Globals, TextIsCutSilentlyOrWithAWarning) {
  constexpr HRESULT kCut = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  talSetGlobalStringVarW(script, L"s", L"abcdefgh");
  wchar_t wide[] = L"......";
  char ansi[] = "......";
  // The getters fill all 5 characters and add no terminator: the sixth character is still the dot.
  // A caller has to leave room for a terminator and set it.
  EXPECT_EQ(talGetGlobalStringVarW(script, L"s", wide, 5), S_OK);
  EXPECT_EQ(talGetGlobalStringVarA(script, "s", ansi, 5), S_OK);
  EXPECT_STREQ(wide, L"abcde.");
  EXPECT_STREQ(ansi, "abcde.");
  // Here the terminator counts as one of the 5, so four characters remain, and the cut is
  // reported.
  EXPECT_EQ(talGetVarValueStringW(script, L"s", wide, 5), kCut);
  EXPECT_EQ(talGetVarValueStringA(script, "s", ansi, 5), kCut);
  EXPECT_STREQ(wide, L"abcd");
  EXPECT_STREQ(ansi, "abcd");
  // The narrow form refuses the leading space, whereas the wide form, as Watch uses it, reads " i
  // ".
  EXPECT_EQ(talGetVarValueStringA(script, " s", ansi, 5), E_INVALIDARG);
  EXPECT_EQ(talGetGlobalStringVarA(script, "s", ansi, 0), E_INVALIDARG);
}

TEST_F(Globals, ElementsAreWatchedByNumberOrVariable) {
  LONG index = 2;
  LONG element = 7;
  talSetGlobalArrayElementA(script, "a", &index, &element);
  talSetGlobalIntegerVarA(script, "i", 2);
  // An array with an unusable subscript, or with none, gives empty text. A name without a
  // printable value gives "none", and an unknown name with a subscript comes back as its own text,
  // trimmed.
  const std::pair<const wchar_t*, const char*> cases[] = {{L" i ", "2"},
                                                          {L"a(2)", "7"},
                                                          {L"A(i)", "7"},
                                                          {L"a", ""},
                                                          {L"a(2", ""},
                                                          {L"a(?)", ""},
                                                          {L"a(9)", ""},
                                                          {L"i(1)", ""},
                                                          {L"nope", "none"},
                                                          {L"o", "none"},
                                                          {L"v", "none"},
                                                          {L"Show", "none"},
                                                          {L" nope(1) ", "nope(1)"}};
  for (const auto& [expression, text] : cases) EXPECT_EQ(Watch(expression), text) << expression;
  // A watch that cannot be evaluated must stay silent and report nothing to the output callback.
  EXPECT_TRUE(script.errors.empty());
}

TEST(Records, AreCopiedOnlyAsElementsThatOwnNothing) {
  Script script;
  script.Run(
      "Type Spot\nx As Long\ny As Long\nEnd Type\nType Named\ns As String\nEnd Type\n"
      "Dim spots(1) As Spot, names(1) As Named, one As Spot\nspots(1).y = 7\n");
  LONG index = 1;
  // Has the layout of Spot, two Longs in a row, so y of the element lands in y here.
  POINT spot{};
  EXPECT_EQ(talGetGlobalArrayElementA(script, "spots", &index, &spot), S_OK);
  EXPECT_EQ(spot.y, 7);
  // Named holds a String, which a plain copy of its bytes would leave with two owners.
  EXPECT_EQ(talSetGlobalArrayElementA(script, "names", &index, &spot), DISP_E_TYPEMISMATCH);
  OwnedVariant whole;
  EXPECT_TRUE(FAILED(talGetGlobalVariantVarA(script, "one", &whole)));
  EXPECT_EQ(talSetGlobalLongRefA(script, "one", &index), DISP_E_TYPEMISMATCH);
  // Spot names a type and not a variable, so it counts as unknown.
  EXPECT_EQ(talSetGlobalLongRefA(script, "Spot", &index), DISP_E_UNKNOWNNAME);
}

// An array that the script grows one element at a time may grow where it lies, so the host's own
// pointer sees its elements, whether OLE made the data apart from the descriptor or with it.
TEST(BoundArrays, GrowWithTheirElements) {
  Script script;
  // Grid has two dimensions, but ReDim Preserve is given one bound: it changes the last dimension
  // and leaves the first at 0 To 1.
  ASSERT_EQ(script.Compile("Dim grid() As Long, list() As Long\n"
                           "Sub Grow\nFor i = 1 To 999\nReDim Preserve grid(i)\ngrid(1, i) = i\n"
                           "ReDim Preserve list(i)\nlist(i) = -i\nNext\nEnd Sub\n"),
            S_OK);
  SAFEARRAYBOUND bounds[] = {{2, 0}, {1, 0}};  // grid(0 To 1, 0 To 0)
  SAFEARRAY* grid = SafeArrayCreate(VT_I4, 2, bounds);
  SAFEARRAY* list = SafeArrayCreateVector(VT_I4, 0, 1);
  // The first subscript varies fastest, so grid(r, c) lies at 2 * c + r.
  static_cast<LONG*>(grid->pvData)[1] = 42;  // grid(1, 0)
  ASSERT_EQ(talSetGlobalArrayRefA(script, "grid", &grid), S_OK);
  ASSERT_EQ(talSetGlobalArrayRefA(script, "list", &list), S_OK);
  ASSERT_EQ(talCallFunctionA(script, "Grow", nullptr, nullptr), S_OK);

  LONG last = 0;
  EXPECT_EQ(SafeArrayGetUBound(grid, 2, &last), S_OK);
  EXPECT_EQ(last, 999);
  EXPECT_EQ(SafeArrayGetUBound(list, 1, &last), S_OK);
  EXPECT_EQ(last, 999);
  // Fetched after the growth, since the data may have moved while the array grew.
  const LONG* cells = static_cast<const LONG*>(grid->pvData);
  // The old 42 at grid(1, 0) is kept, 2 * 500 + 1 is grid(1, 500) with its 500, and grid(0, 999),
  // which the script did not set, must read as 0.
  EXPECT_EQ(std::tuple(cells[1], cells[2 * 500 + 1], cells[2 * 999]), std::tuple(42, 500, 0));
  EXPECT_EQ(static_cast<const LONG*>(list->pvData)[999], -999);
  // Destroying an array that is still locked fails, so S_OK also shows that the script left no
  // lock behind.
  EXPECT_EQ(SafeArrayDestroy(grid), S_OK);
  EXPECT_EQ(SafeArrayDestroy(list), S_OK);
}

TEST(Records, OfTheHostAreBoundOnlyWithTextsThatCanBeRead) {
  Script script;
  ASSERT_EQ(script.Compile("Type Named\ns As String\nEnd Type\nDim names() As Named\n"
                           "Function Latter\nLatter = names(1).s\nEnd Function\n"),
            S_OK);
  SAFEARRAY* names = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptor(1, &names), S_OK);
  // An element is one text pointer, the same size as Named with its single String. The descriptor
  // is built by hand and does not say that its elements are texts.
  names->cbElements = sizeof(BSTR);
  names->rgsabound[0] = {2, 0};
  ASSERT_EQ(SafeArrayAllocData(names), S_OK);
  BSTR* texts = static_cast<BSTR*>(names->pvData);
  // No text can be read at this address, so binding has to refuse the array up front and not fault
  // later in Latter.
  texts[1] = reinterpret_cast<BSTR>(0x10);
  EXPECT_EQ(talSetGlobalArrayRefA(script, "names", &names), E_INVALIDARG);

  texts[1] = SysAllocString(L"sound");
  EXPECT_EQ(talSetGlobalArrayRefA(script, "names", &names), S_OK);
  OwnedVariant latter;
  EXPECT_EQ(talCallFunctionA(script, "Latter", nullptr, &latter), S_OK);
  EXPECT_EQ(BstrView(latter.bstrVal), L"sound");
  // The script goes first because it is bound to the array. The text is then freed by hand:
  // without a mark in the descriptor, SafeArrayDestroy does not release it.
  script.Free();
  SysFreeString(texts[1]);
  SafeArrayDestroy(names);
}

TEST_F(Globals, OnlyTheWideFormCreatesANamedObject) {
  EXPECT_EQ(talSetGlobalObjectVarA(script, "Host", &object), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(talSetGlobalObjectVarW(script, L"Host", &object), S_OK);
  EXPECT_EQ(talSetGlobalObjectVarA(script, "o", &object), S_OK);
  // One reference belongs to the test itself, one to Host and one to o.
  EXPECT_EQ(object.references, 3);
  // Once the name exists the ANSI form finds it too, and null gives its reference back.
  EXPECT_EQ(talSetGlobalObjectVarA(script, "Host", nullptr), S_OK);
  EXPECT_EQ(object.references, 2);
}

}  // namespace
}  // namespace talmic::test
