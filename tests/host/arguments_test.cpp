// Pointers that lead nowhere, in every kind of position: each export refuses them and the host
// lives on.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "tests/support/bad_memory.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

class Arguments : public testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a freshly compiled script that offers a variable for each kind of
    // storage the exports reach, and parameters that are untyped, typed and a record. The tests
    // refer to these names and types, so a change here has to be carried through to them.
    ASSERT_EQ(script.Compile("Dim n As Long, d As Double, s As String, v, o As Object\n"
                             "Dim a(3) As Long, f As String * 4\n"
                             "Type Trio\nn As Long\ns As String\nv As Variant\nEnd Type\n"
                             "Function Twice(x)\nTwice = x * 2\nEnd Function\n"
                             "Sub Typed(n As Long, t As String)\nEnd Sub\n"
                             "Sub Bump(t As Trio)\nt.n = t.n + 1\nt.s = t.s & \"!\"\nEnd Sub\n"),
              S_OK)
        << script.LastError();
  }

  // A VARIANT that holds `vt` and, in its pointer, `pointer`.
  static VARIANT Holding(VARTYPE vt, void* pointer) {
    VARIANT value{};
    value.vt = vt;
    // The members of a VARIANT's value share one place, so setting byref also sets bstrVal, parray
    // or pdispVal, whichever `vt` selects. With VT_I4 and a null pointer the value is simply 0.
    value.byref = pointer;
    return value;
  }

  HRESULT CallTwice(VARIANT* arguments, UINT count, DISPID* names = nullptr, UINT named = 0) {
    // DISPPARAMS takes the two pointers first and then the two counts, so `names` comes before
    // `count`.
    DISPPARAMS params{arguments, names, count, named};
    return talCallFunctionA(script, "Twice", &params, nullptr);
  }

  HRESULT CallWith(const wchar_t* procedure, VARIANT argument) {
    // The VARIANT is a plain copy of the caller's bits, and nothing here frees what it points to.
    // That stays with the test.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    return talCallFunctionW(script, procedure, &params, nullptr);
  }

  BadMemory bad;
  TestObject object;
  // Members are destroyed in reverse order, so the script goes first, while the object and the
  // memory it was given still exist.
  Script script;
};

// Where a position reads, or writes too, and how many bytes it needs; 0 for a text.
struct Position {
  const char* what;
  size_t size;
  // True for places that are written as well as read: they are tried with addresses that cannot be
  // written, the others with ones that cannot be read.
  bool written;
  // True where null is refused too. Where it is false, null is not tried at all.
  bool required;
  std::function<HRESULT(void*)> call;
};

TEST_F(Arguments, ThatLeadNowhereAreRefusedInEveryPosition) {
  LONG index = 1;
  char buffer[8];
  WORD word;
  const char* text;
  CComPtr2<IDispatch> dispatch;
  ASSERT_EQ(talGetScriptDispatch(script, dispatch.Put()), S_OK);
  wchar_t twiceName[] = L"Twice";
  LPOLESTR twiceNames[] = {twiceName};
  // Looked up once with sound arguments, so that the rows which call Invoke have a valid id.
  DISPID twice = DISPID_UNKNOWN;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, twiceNames, 1, 0, &twice), S_OK);
  VARIANT two = Holding(VT_I4, nullptr);
  two.lVal = 2;
  // A sound argument list for the rows that test where Invoke puts its results, so that nothing
  // but the tested pointer is wrong there.
  DISPPARAMS twoOnly{&two, nullptr, 1, 0};
  const auto invoke = [&](DISPPARAMS* params, VARIANT* result = nullptr,
                          EXCEPINFO* exception = nullptr, UINT* badArgument = nullptr) {
    return dispatch->Invoke(twice, IID_NULL, 0, DISPATCH_METHOD, params, result, exception,
                            badArgument);
  };
  const auto invokeWith = [&](VARIANT argument) {
    DISPPARAMS params{&argument, nullptr, 1, 0};
    return invoke(&params);
  };
  const auto idsOf = [&](LPOLESTR* names, DISPID* ids) {
    return dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, ids);
  };
  // Each row passes the tested pointer in one position and gives sound values for the rest that
  // matter, so a refusal speaks of that position alone. The lambdas hold references to the locals
  // above, which must therefore live as long as the table.
  const Position positions[] = {
      {"name", 0, false, true,
       [&](void* p) { return talSetGlobalLongVarA(script, static_cast<char*>(p), 1); }},
      {"wide name", 0, false, true,
       [&](void* p) { return talSetGlobalLongVarW(script, static_cast<wchar_t*>(p), 1); }},
      {"procedure", 0, false, true,
       [&](void* p) { return talCallFunctionA(script, static_cast<char*>(p), nullptr, nullptr); }},
      {"wide procedure", 0, false, true,
       [&](void* p) {
         return talCallFunctionW(script, static_cast<wchar_t*>(p), nullptr, nullptr);
       }},
      {"value text", 0, false, true,
       [&](void* p) { return talSetGlobalStringVarA(script, "s", static_cast<char*>(p)); }},
      {"source", 0, false, true,
       [&](void* p) { return talAppendTextW(script, static_cast<wchar_t*>(p)); }},
      {"watched name", 0, false, true,
       [&](void* p) {
         return talGetVarValueStringA(script, static_cast<char*>(p), buffer, sizeof buffer);
       }},
      {"detail", 0, false, false,
       [&](void* p) { return talSetErrorCodeA(script, E_FAIL, 0, static_cast<char*>(p)); }},
      {"context name", 0, false, false,
       [&](void* p) {
         TalContext context = nullptr;
         return talCreateContextA(static_cast<char*>(p), nullptr, nullptr, &context);
       }},
      {"font face", 0, false, true,
       [&](void* p) { return talSetDialogFontW(script, 8, static_cast<wchar_t*>(p)); }},
      {"dialog file", 0, false, true,
       [&](void* p) { return talShowHTMLDialogW(static_cast<wchar_t*>(p), nullptr); }},
      {"editor file", 0, false, false,
       [&](void* p) { return talScriptEditor(nullptr, static_cast<char*>(p), SW_HIDE, 0); }},

      {"Long out", sizeof(LONG), true, true,
       [&](void* p) { return talGetGlobalLongVarA(script, "n", static_cast<LONG*>(p)); }},
      {"Double out", sizeof(double), true, true,
       [&](void* p) { return talGetGlobalDoubleVarW(script, L"d", static_cast<double*>(p)); }},
      {"Variant out", sizeof(VARIANT), true, true,
       [&](void* p) { return talGetGlobalVariantVarA(script, "v", static_cast<VARIANT*>(p)); }},
      {"text buffer", 8, true, true,
       [&](void* p) { return talGetGlobalStringVarA(script, "s", static_cast<char*>(p), 8); }},
      {"element out", sizeof(LONG), true, true,
       [&](void* p) { return talGetGlobalArrayElementA(script, "a", &index, p); }},
      {"element in", sizeof(LONG), false, true,
       [&](void* p) { return talSetGlobalArrayElementW(script, L"a", &index, p); }},
      {"subscripts", sizeof(LONG), false, true,
       [&](void* p) {
         // The value is sound, which leaves the subscripts as the one bad pointer.
         LONG element = 1;
         return talSetGlobalArrayElementA(script, "a", static_cast<LONG*>(p), &element);
       }},
      {"Long storage", sizeof(LONG), true, true,
       [&](void* p) { return talSetGlobalLongRefA(script, "n", static_cast<LONG*>(p)); }},
      {"String storage", sizeof(BSTR), true, true,
       [&](void* p) { return talSetGlobalStringRefA(script, "s", static_cast<BSTR*>(p)); }},
      {"Object storage", sizeof(IDispatch*), true, true,
       [&](void* p) { return talSetGlobalObjectRefA(script, "o", static_cast<IDispatch**>(p)); }},
      {"Variant storage", sizeof(VARIANT), true, true,
       [&](void* p) { return talSetGlobalVariantRefW(script, L"v", static_cast<VARIANT*>(p)); }},
      {"fixed text storage", 5 * sizeof(wchar_t), true, true,
       [&](void* p) {
         // The variable f is a String * 4, yet its storage must be writable for five wide
         // characters, one more than the declared length, which makes 10 bytes.
         return talSetGlobalFixedStringRefW(script, L"f", static_cast<wchar_t*>(p));
       }},
      {"image size", sizeof(DWORD), true, true,
       [&](void* p) { return talGetCompiledCodeSize(script, static_cast<DWORD*>(p)); }},
      {"image buffer", 64, true, true, [&](void* p) { return talGetCompiledCode(script, p, 64); }},
      {"run position", sizeof(RuntimeInfo), true, true,
       [&](void* p) { return talGetRuntimeInfo(script, static_cast<RuntimeInfo*>(p), 0); }},
      {"stop line", sizeof(int), true, false,
       [&](void* p) { return talDebugStep(script, nullptr, static_cast<int*>(p)); }},
      {"call result", sizeof(VARIANT), true, false,
       [&](void* p) {
         return talCallFunctionW(script, L"Twice", nullptr, static_cast<VARIANT*>(p));
       }},
      {"script dispatch", sizeof(IDispatch*), true, true,
       [&](void* p) { return talGetScriptDispatch(script, static_cast<IDispatch**>(p)); }},
      {"new context", sizeof(TalContext), true, true,
       [&](void* p) {
         return talCreateContextW(L"x", nullptr, nullptr, static_cast<TalContext*>(p));
       }},
      {"token class", sizeof(WORD), true, true,
       [&](void* p) {
         return talGetAttributes("Print", 5, static_cast<WORD*>(p), &word, &text, nullptr, nullptr);
       }},
      {"editor record", sizeof(ScriptEditorParams), true, false,
       [&](void* p) { return talStartScript(static_cast<ScriptEditorParams*>(p), nullptr, 0); }},

      // What leads nowhere cannot be run or asked for its methods either.
      {"callback", sizeof(void*), true, false,
       [&](void* p) {
         return talRegisterOutputCallbackA(script, reinterpret_cast<OutputCallback>(p));
       }},
      {"object", sizeof(void*), true, false,
       [&](void* p) { return talSetGlobalObjectVarW(script, L"o", static_cast<IDispatch*>(p)); }},
      {"default object", sizeof(void*), true, false,
       [&](void* p) { return talSetDefaultDispatch(script, 0, static_cast<IDispatch*>(p)); }},
      {"type library", sizeof(void*), true, true,
       [&](void* p) { return talAddTypeLibReference(script, static_cast<ITypeLib*>(p)); }},

      {"arguments", sizeof(DISPPARAMS), false, false,
       [&](void* p) {
         // Null is not among the bad addresses here, as other rows pass it to call a procedure
         // without arguments.
         return talCallFunctionA(script, "Twice", static_cast<DISPPARAMS*>(p), nullptr);
       }},
      {"argument list", sizeof(VARIANT), false, true,
       [&](void* p) { return CallTwice(static_cast<VARIANT*>(p), 1); }},
      {"argument names", sizeof(DISPID), false, true,
       [&](void* p) {
         // The value is good and one name is announced, so the call has to look at the list of
         // names and cannot pass over it.
         VARIANT argument = Holding(VT_I4, nullptr);
         return CallTwice(&argument, 1, static_cast<DISPID*>(p), 1);
       }},
      {"text in a Variant", sizeof(UINT) + sizeof(OLECHAR), false, false,
       [&](void* p) {
         // A BSTR points behind its 4-byte length. Adding 4 puts that length at the bad address
         // itself, and the size of 6 bytes covers the length and one character.
         return talSetGlobalVariantVarA(script, "v", Holding(VT_BSTR, static_cast<char*>(p) + 4));
       }},
      {"reference in a Variant", sizeof(LONG), true, false,
       [&](void* p) {
         // A script may assign through a reference, so it is not enough that the Long can be read:
         // all 4 bytes must be writable.
         return talSetGlobalVariantVarW(script, L"v", Holding(VT_BYREF | VT_I4, p));
       }},
      {"array in a Variant", sizeof(SAFEARRAY), true, false,
       [&](void* p) { return talSetGlobalVariantVarA(script, "v", Holding(VT_ARRAY | VT_I4, p)); }},
      {"object in an argument", sizeof(void*), true, false,
       [&](void* p) {
         VARIANT argument = Holding(VT_DISPATCH, p);
         return CallTwice(&argument, 1);
       }},

      // The same through the script's own object.
      {"dispatch name", 0, false, true,
       [&](void* p) {
         // Here the array of names is sound and the text it leads to is bad; in the next row the
         // array itself is bad. A refused lookup must leave `twice` alone, since later rows and
         // the last check still call by it.
         LPOLESTR name = static_cast<wchar_t*>(p);
         return idsOf(&name, &twice);
       }},
      {"dispatch names", sizeof(LPOLESTR), false, true,
       [&](void* p) { return idsOf(static_cast<LPOLESTR*>(p), &twice); }},
      {"dispatch ids", sizeof(DISPID), true, true,
       [&](void* p) { return idsOf(twiceNames, static_cast<DISPID*>(p)); }},
      {"dispatch arguments", sizeof(DISPPARAMS), false, false,
       [&](void* p) { return invoke(static_cast<DISPPARAMS*>(p)); }},
      {"dispatch argument list", sizeof(VARIANT), false, true,
       [&](void* p) {
         DISPPARAMS params{static_cast<VARIANT*>(p), nullptr, 1, 0};
         return invoke(&params);
       }},
      {"text in a dispatch argument", sizeof(UINT) + sizeof(OLECHAR), false, false,
       [&](void* p) { return invokeWith(Holding(VT_BSTR, static_cast<char*>(p) + 4)); }},
      {"reference in a dispatch argument", sizeof(LONG), true, false,
       [&](void* p) { return invokeWith(Holding(VT_BYREF | VT_I4, p)); }},
      {"dispatch result", sizeof(VARIANT), true, false,
       [&](void* p) { return invoke(&twoOnly, static_cast<VARIANT*>(p)); }},
      {"dispatch exception", sizeof(EXCEPINFO), true, false,
       [&](void* p) { return invoke(&twoOnly, nullptr, static_cast<EXCEPINFO*>(p)); }},
      {"dispatch argument error", sizeof(UINT), true, false,
       [&](void* p) { return invoke(&twoOnly, nullptr, nullptr, static_cast<UINT*>(p)); }},
      {"dispatch interface", sizeof(void*), true, false,
       [&](void* p) { return dispatch->QueryInterface(IID_IDispatch, static_cast<void**>(p)); }},
      {"dispatch type", sizeof(void*), true, false,
       [&](void* p) { return dispatch->GetTypeInfo(0, 0, static_cast<ITypeInfo**>(p)); }},
      {"dispatch type count", sizeof(UINT), true, false,
       [&](void* p) { return dispatch->GetTypeInfoCount(static_cast<UINT*>(p)); }},
  };

  for (const Position& position : positions) {
    // For example, "Long out" gets the unwritable addresses for 4 bytes and then null, while
    // "name" gets unreadable ones, a text without an end and null.
    std::vector<void*> addresses =
        position.written ? bad.Unwritable(position.size) : bad.Unreadable(position.size);
    if (position.size == 0) addresses.push_back(const_cast<char*>(bad.Unterminated()));
    if (position.required) addresses.push_back(nullptr);
    for (void* address : addresses) {
      EXPECT_EQ(position.call(address), E_INVALIDARG) << position.what << " at " << address;
    }
  }
  // After all the refusals the script must still work by both ways in, the export and its own
  // object: twice 2 is 4.
  EXPECT_EQ(CallTwice(&two, 1), S_OK) << script.LastError();
  OwnedVariant four;
  EXPECT_EQ(invoke(&twoOnly, &four), S_OK);
  EXPECT_EQ(four.lVal, 4);
}

TEST_F(Arguments, OfATypeThatNoVariantHasAreRefusedBeforeTheirPointersAreFollowed) {
  Script arrays;
  ASSERT_EQ(arrays.Compile("Dim a() As Long, v\nReDim a(2)\nv = a\n"), S_OK);
  // The script has to run first, because ReDim and the assignment are what put arrays into a and
  // v. The bad values are then assigned over arrays, not over empty variables.
  talExecute(arrays);
  for (void* pointer : {static_cast<void*>(nullptr), BadMemory::Low(), bad.NoAccess()}) {
    // No variant has type 0x7777. The answer must be DISP_E_BADVARTYPE, not the E_INVALIDARG given
    // for a bad pointer, which shows that the type is judged first.
    EXPECT_EQ(talSetGlobalVariantVarA(arrays, "a", Holding(0x7777, pointer)), DISP_E_BADVARTYPE);
    EXPECT_EQ(talSetGlobalVariantVarW(arrays, L"v", Holding(VT_BYREF | 90, pointer)),
              DISP_E_BADVARTYPE);
  }
}

// The types whose value lies elsewhere, by the VARIANT's pointer.
bool PointsElsewhere(VARTYPE vt) {
  // Either flag settles it whatever the base type is: a plain VT_I4 holds its value in place, but
  // VT_BYREF | VT_I4 holds an address.
  if (vt & (VT_BYREF | VT_ARRAY)) return true;
  switch (vt) {
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_PTR:
    case VT_SAFEARRAY:
    case VT_CARRAY:
    case VT_USERDEFINED:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_RECORD:
      return true;
  }
  // These types have consecutive numbers, 65 to 73. VT_FILETIME, at 64, falls just outside and
  // yields false.
  return vt >= VT_BLOB && vt <= VT_VERSIONED_STREAM;
}

TEST_F(Arguments, OfEveryTypeAreFollowedOnlyWhereTheyLead) {
  // Both values lie above the last named type, so the loop below would not reach them.
  std::vector<VARTYPE> types = {90, VT_TYPEMASK};
  for (VARTYPE vt = VT_EMPTY; vt <= VT_VERSIONED_STREAM; ++vt) types.push_back(vt);
  for (const VARTYPE type : types) {
    for (const int form : {0, int{VT_BYREF}, int{VT_ARRAY}, VT_BYREF | VT_ARRAY}) {
      // With both flags VT_I4, which is 3, becomes 0x6003.
      const VARTYPE vt = type | form;
      std::vector<void*> pointers = {BadMemory::Low(), bad.NoAccess()};
      // Memory that can be read but not written is bad for a reference alone, as that is what a
      // script may write through.
      if (form & VT_BYREF) pointers.push_back(bad.ReadOnly());
      if (vt == VT_LPSTR) pointers.push_back(const_cast<char*>(bad.Unterminated()));
      if (vt == VT_LPWSTR) pointers.push_back(const_cast<wchar_t*>(bad.UnterminatedWide()));
      for (void* pointer : pointers) {
        const VARIANT value = Holding(vt, pointer);
        // The same value goes to a Variant, a String and a Long variable, then to an untyped, a
        // typed and a record parameter, since each of these may convert it in its own way.
        const HRESULT answers[] = {talSetGlobalVariantVarA(script, "v", value),
                                   talSetGlobalVariantVarW(script, L"s", value),
                                   talSetGlobalVariantVarA(script, "n", value),
                                   CallWith(L"Twice", value),
                                   CallWith(L"Typed", value),
                                   CallWith(L"Bump", value)};
        // For types held in place the pointer is just the bits of a number, and the calls may well
        // succeed. They are made all the same, to show that they return, but their answers are not
        // checked.
        if (!PointsElsewhere(vt)) continue;
        for (const HRESULT hr : answers) {
          // Two answers are accepted because a type may be refused before its pointer is looked
          // at.
          EXPECT_TRUE(hr == E_INVALIDARG || hr == DISP_E_BADVARTYPE)
              << "type " << vt << " at " << pointer << ": " << std::hex << hr;
        }
      }
    }
  }
}

TEST_F(Arguments, OfArraysWhoseFeaturesLeadNowhereAreRefused) {
  // A descriptor that says the interface of its records lies in front of it.
  struct {
    void* info;
    SAFEARRAY array;
  } records{};
  // The pointer to the record interface is looked for directly in front of the descriptor. Padding
  // between the two members would put something else there, so the build checks that there is
  // none.
  static_assert(offsetof(decltype(records), array) == sizeof(void*));
  LONG data = 0;
  // One dimension with one Long, counted from 0. The data pointer is sound, so what is wrong with
  // the array is the null `info` in front of it.
  records.array = {1, FADF_RECORD, sizeof data, 0, &data, {{1, 0}}};

  // One that says the same of its interface or its type, at the start of a page.
  char* pages = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
  DWORD old;
  VirtualProtect(pages, 4096, PAGE_NOACCESS, &old);
  // The descriptor starts exactly where the second page does. It can be read in full, but a read
  // of whatever should lie before it falls into the page without access.
  auto* first = reinterpret_cast<SAFEARRAY*>(pages + 4096);

  // With FADF_HAVEIID an interface id lies in the 16 bytes before the descriptor, and with
  // FADF_HAVEVARTYPE the element type in the 4 bytes before it. Both places are in the closed
  // page.
  for (const USHORT features : {FADF_HAVEIID, FADF_HAVEVARTYPE}) {
    *first = {1, features, sizeof data, 0, &data, {{1, 0}}};
    for (SAFEARRAY* array : {&records.array, first}) {
      for (const int vt : {VT_ARRAY | VT_I4, VT_ARRAY | VT_RECORD}) {
        // An array by reference takes one more step: the VARIANT points to a variable that holds
        // the descriptor's address, and this is that variable.
        SAFEARRAY* bound = array;
        VARIANT storage = Holding(VT_BYREF | vt, &bound);
        EXPECT_EQ(talSetGlobalVariantVarA(script, "v", Holding(vt, array)), E_INVALIDARG);
        EXPECT_EQ(talSetGlobalVariantRefA(script, "v", &storage), E_INVALIDARG);
      }
    }
  }
  // With MEM_RELEASE the size must be 0, and both pages go at once.
  VirtualFree(pages, 0, MEM_RELEASE);
}

// The script's Trio as the host lays it out: fields follow each other in their OLE forms.
struct Trio {
  LONG n;
  BSTR s;
  VARIANT v;
};
// With 4-byte pointers both sides are 8. With 8-byte pointers the default alignment would move s
// to offset 8 and v to 16, while the sum is 12, and the build would stop.
static_assert(offsetof(Trio, v) == sizeof(LONG) + sizeof(BSTR));

TEST_F(Arguments, ARecordComesByReferenceInEitherForm) {
  // Two calls of Bump, one for each form, work on this one struct: n goes from 1 to 3 and s from
  // "a" to "a!!". A copy made for the call would leave the host's fields as they were.
  Trio trio{1, SysAllocString(L"a"), {}};
  EXPECT_EQ(CallWith(L"Bump", Holding(VT_USERDEFINED, &trio)), S_OK) << script.LastError();
  EXPECT_EQ(CallWith(L"Bump", Holding(VT_BYREF | VT_USERDEFINED, &trio)), S_OK);
  EXPECT_EQ(trio.n, 3);
  EXPECT_EQ(BstrView(trio.s), L"a!!");
  // Bump assigns to s, so the string to free is the one in the field now, not the one allocated
  // above.
  SysFreeString(trio.s);

  VARIANT record{};
  record.vt = VT_RECORD;
  record.pvRecord = &trio;
  EXPECT_EQ(CallWith(L"Bump", record), DISP_E_BADVARTYPE);
  // A null record is answered like an unsuitable type, unlike the bad but non-null addresses of
  // the next test, which give E_INVALIDARG.
  EXPECT_EQ(CallWith(L"Bump", Holding(VT_USERDEFINED, nullptr)), DISP_E_BADVARTYPE);
}

TEST_F(Arguments, OfARecordAreProbedWholeWithWhatItsFieldsHold) {
  std::vector<void*> records = bad.Unwritable(sizeof(Trio));
  // This record and the next two can be read and written themselves; what is bad is the address in
  // one field, so a check of the struct's own bytes would let them pass.
  Trio badText{1, static_cast<BSTR>(BadMemory::Low()), {}};
  Trio badVariant{1, nullptr, Holding(VT_BSTR, bad.NoAccess())};
  Trio badReference{1, nullptr, Holding(VT_BYREF | VT_I4, bad.ReadOnly())};
  records.insert(records.end(), {&badText, &badVariant, &badReference});
  for (void* record : records) {
    for (const int vt : {int{VT_USERDEFINED}, VT_BYREF | VT_USERDEFINED}) {
      EXPECT_EQ(CallWith(L"Bump", Holding(vt, record)), E_INVALIDARG) << vt << " at " << record;
    }
  }
  // Bump raises n before it touches s. An n of 2 would mean that the procedure had begun before
  // the bad text was noticed, so the whole record has to be checked ahead of the call.
  EXPECT_EQ(badText.n, 1);
}

TEST_F(Arguments, ThatAreSoundStillServe) {
  OwnedVariant value;
  LONG index = 2, element = 7;
  EXPECT_EQ(talSetGlobalArrayElementA(script, "a", &index, &element), S_OK);
  // Cleared so that the 7 read back can come only from the script's array.
  element = 0;
  EXPECT_EQ(talGetGlobalArrayElementW(script, L"a", &index, &element), S_OK);
  EXPECT_EQ(element, 7);
  EXPECT_EQ(talSetGlobalObjectVarW(script, L"o", &object), S_OK);
  EXPECT_EQ(talGetGlobalVariantVarA(script, "o", &value), S_OK);
  EXPECT_EQ(value.vt, VT_DISPATCH);

  DWORD major = 0;
  // The second address cannot be written, and talVersion returns no error to check. The call must
  // still come back and deliver the major number through the first.
  talVersion(&major, static_cast<DWORD*>(bad.ReadOnly()));
  EXPECT_EQ(major, 4u);
}

}  // namespace
}  // namespace talmic::test
