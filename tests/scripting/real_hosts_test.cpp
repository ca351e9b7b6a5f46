// The registered engine under the platform's own hosts.

#include <activscp.h>
#include <comcat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/handles.h"
#include "resources/talmic_idl.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// What the command prints; it must succeed.
std::string RunCommand(const std::string& command) {
  // Text mode turns CR LF into a single line feed, which is the form that the expected output
  // uses.
  FILE* pipe = _popen(command.c_str(), "rt");
  std::string output;
  // The character is kept as an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += c;
  // Waits for the command to end and yields its exit code, so a failing command fails the test
  // that ran it.
  EXPECT_EQ(_pclose(pipe), 0) << command;
  return output;
}

bool HasClassesKey(const std::wstring& name) {
  // Starts as null so that a key which cannot be opened counts as absent; the wrapper closes one
  // that was opened.
  HKEY key = nullptr;
  RegOpenKeyW(HKEY_CLASSES_ROOT, name.c_str(), &key);
  return UniqueKey(key) != nullptr;
}

// The variant points at the string of `text` without owning it, so it must not be cleared and
// `text` must outlive it. A temporary Bstr in a call's argument list lives until that call has
// returned.
VARIANT Borrow(const Bstr& text) {
  VARIANT value{};
  value.vt = VT_BSTR;
  value.bstrVal = text.Get();
  return value;
}

OwnedVariant Invoke(IDispatch& object, std::wstring member, WORD flags,
                    std::vector<VARIANT> arguments) {
  LPOLESTR name = member.data();
  DISPID id, put = DISPID_PROPERTYPUT;
  EXPECT_EQ(object.GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  // Callers list arguments in reading order, whereas DISPPARAMS wants the last one first.
  std::ranges::reverse(arguments);
  // A property put must name its value with DISPID_PROPERTYPUT. The comparison serves as the count
  // of named arguments: 1 for a put, otherwise 0, in which case `put` is not looked at.
  DISPPARAMS params{arguments.data(), &put, arguments.size(), flags == DISPATCH_PROPERTYPUT};
  OwnedVariant result;
  EXPECT_EQ(object.Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, nullptr), S_OK)
      << member;
  return result;
}

constexpr const wchar_t* kProgIds[] = {L"Talmic", L"TalmicScript", L"Talmic.Script",
                                       L"Talmic.Script.1"};

// Registers the engine anew for each test, then unregisters it and checks that no key is left, so
// one test's registration cannot carry another.
class Registered : public testing::Test {
  void SetUp() override { RunCommand("regsvr32 /s Talmic40.dll"); }

  void TearDown() override {
    RunCommand("regsvr32 /s /u Talmic40.dll");
    for (const wchar_t* key : kProgIds) EXPECT_FALSE(HasClassesKey(key)) << key;
    EXPECT_FALSE(HasClassesKey(L".tb"));
    EXPECT_FALSE(HasClassesKey(L"TalmicScriptFile"));
    // A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
    wchar_t clsid[40];
    StringFromGUID2(CLSID_TBScript, clsid, std::size(clsid));
    EXPECT_FALSE(HasClassesKey(L"CLSID\\" + std::wstring(clsid)));
  }
};

TEST_F(Registered, EveryNameAndCategoryLeadsToTheEngine) {
  for (const wchar_t* progId : kProgIds) {
    CLSID clsid{};
    CLSIDFromProgID(progId, &clsid);
    EXPECT_EQ(clsid, CLSID_TBScript) << progId;
  }
  CComPtr2<ICatInformation> categories;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                             IID_ICatInformation, categories.PutVoid()),
            S_OK);
  for (CATID category : {CATID_ActiveScript, CATID_ActiveScriptParse}) {
    // Compared with S_OK exactly, because a class outside the category gives S_FALSE, which also
    // counts as success. The two counts mean one implemented category to look for and no required
    // ones.
    EXPECT_EQ(categories->IsClassOfCategories(CLSID_TBScript, 1, &category, 0, nullptr), S_OK);
  }
}

TEST_F(Registered, TheCommandLineHostRunsAFile) {
  // No engine is named on the command line, so the host has to find it through the file's .tb
  // extension.
  EXPECT_EQ(RunCommand("cscript //nologo \"" TALMIC_SOURCE_DIR "/tests/scripting/hello.tb\""),
            "Hello, world! 42\n");
}

TEST_F(Registered, TheScriptControlAddsAnObjectAndCodeAndRunsIt) {
  // Declared before the control, and therefore destroyed after it: the control is given a pointer
  // to this stack object.
  TestObject store;
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"MSScriptControl.ScriptControl", &clsid), S_OK);
  CComPtr2<IDispatch> control;
  ASSERT_EQ(
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.PutVoid()),
      S_OK);

  // A plain VARIANT, which does not release the object it points to when it goes out of scope.
  VARIANT object{};
  object.vt = VT_DISPATCH;
  object.pdispVal = &store;
  const Bstr code(
      L"Store.Value = \"Hello, \"\n"
      L"Function Greet(who)\nGreet = Store.Value & who\nEnd Function");
  // The order matters. The language selects the engine that takes the object and the code, and the
  // first line of the code uses Store as soon as it is added. Run then names the function first
  // and passes "you" as its argument, giving "Hello, " & "you".
  Invoke(*control, L"Language", DISPATCH_PROPERTYPUT, {Borrow(Bstr(L"Talmic"))});
  Invoke(*control, L"AddObject", DISPATCH_METHOD, {Borrow(Bstr(L"Store")), object});
  Invoke(*control, L"AddCode", DISPATCH_METHOD, {Borrow(code)});
  const OwnedVariant result =
      Invoke(*control, L"Run", DISPATCH_METHOD, {Borrow(Bstr(L"Greet")), Borrow(Bstr(L"you"))});
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(BstrView(result.bstrVal), L"Hello, you");
}

}  // namespace
}  // namespace talmic::test
