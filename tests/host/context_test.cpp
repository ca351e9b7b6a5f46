// The life of a context: handles, source pieces, settings and its end.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/desktop.h"
#include "tests/support/script.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

using namespace std::string_literals;

// No answer to a box is prepared here, in contrast to the stale and wild handles of the next test.
TEST(Handles, NullIsRefusedQuietly) {
  EXPECT_EQ(talCompile(nullptr), E_HANDLE);
  EXPECT_EQ(talFreeContext(nullptr), E_HANDLE);
  EXPECT_EQ(talGetUserParam(nullptr), static_cast<DWORD_PTR>(E_HANDLE));
  EXPECT_EQ(talCreateContextW(L"", nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST(Handles, FreedAndWildOnesAreRefusedWithABox) {
  Script script;
  // A copy of the handle, since the wrapper is about to give its own up.
  const TalContext freed = script;
  script.Free();
  AnswerNextBox(IDOK);
  EXPECT_EQ(talExecute(freed), E_HANDLE);

  BoxText box;
  // Readable memory that holds no context: the check can look into it, finds zeros where the
  // handle should be repeated, and says so in the box.
  std::vector<char> zeros(1 << 16);
  AnswerNextBox(IDOK, &box);
  EXPECT_EQ(talCompile(reinterpret_cast<TalContext>(zeros.data())), E_HANDLE);
  EXPECT_EQ(box.title, "Verdane Talmic");
  EXPECT_TRUE(box.text.ends_with("!= pCtx->pCtx(0) lParam: 0 state: 0")) << box.text;

  AnswerNextBox(IDOK, &box);
  // Nothing is mapped at so low an address, so looking there faults. The fault must be caught and
  // turned into E_HANDLE.
  EXPECT_EQ(talCompile(reinterpret_cast<TalContext>(0x10)), E_HANDLE);
  EXPECT_EQ(box.text, "Exception occurred in GetContext");
}

// A name of 40 characters is cut to 32, not refused. No output callback is registered, so Print
// shows its text in a box, whose title reveals the name.
TEST(Context, ItsNameTitlesBoxesUpTo32Characters) {
  TalContext context = nullptr;
  ASSERT_EQ(talCreateContextA(std::string(40, 'n').c_str(), nullptr, nullptr, &context), S_OK);
  talAppendTextW(context, L"Print \"no callback\"");
  talCompile(context);
  BoxText box;
  AnswerNextBox(IDOK, &box);
  talExecute(context);
  talFreeContext(context);
  EXPECT_EQ(box.title, std::string(32, 'n'));
  EXPECT_EQ(box.text, "no callback");
}

TEST(Context, SettingsHaveTheirLimits) {
  Script script;
  EXPECT_EQ(talSetOption(script, 0x80, TRUE), E_INVALIDARG);
  EXPECT_EQ(talSetOption(script, 0x81, TRUE), S_OK);
  // 128 characters is the longest font name accepted; one more meets the limit.
  EXPECT_EQ(talSetDialogFontW(script, 8, std::wstring(128, L'f').c_str()), S_OK);
  EXPECT_EQ(talSetDialogFontA(script, 8, std::string(129, 'f').c_str()), E_SCRIPT_LIMIT);
  EXPECT_EQ(talSetDialogFontA(script, 8, nullptr), E_INVALIDARG);

  DWORD major = 0;
  DWORD minor = 0;
  EXPECT_STREQ(talVersion(&major, &minor), "Verdane Talmic 4.230");
  // Both halves in one comparison: 4 * 1000 + 230 is 4230.
  EXPECT_EQ(major * 1000 + minor, 4230u);
}

// The accepted sizes run from 2 to 96, as the refusals of 1 and 97 show. A size applies to
// contexts created after the call, so roomy is made before it is lowered.
TEST(Context, TakesTheSymbolTableSizeOfItsCreation) {
  std::string manyNames;
  for (int i = 0; i < 400; ++i) manyNames += "Dim n" + std::to_string(i) + "\n";
  EXPECT_EQ(talSetSymbolTableSize(1), E_INVALIDARG);
  EXPECT_EQ(talSetSymbolTableSize(97), E_INVALIDARG);

  Script roomy;
  EXPECT_EQ(talSetSymbolTableSize(2), S_OK);
  Script cramped;
  // Raised again before cramped compiles: it must keep the size it was created with. This also
  // leaves contexts of later tests with room.
  EXPECT_EQ(talSetSymbolTableSize(96), S_OK);
  EXPECT_EQ(roomy.Compile(manyNames), S_OK);
  EXPECT_EQ(cramped.Compile(manyNames), E_SCRIPT_SYMBOL_TABLE_FULL);
}

TEST(Source, TextsAndFilesAreNumberedPieces) {
  const char* const path = "host_piece.tb";
  // The temporary stream closes the file at the end of this statement, so it is complete before
  // the script reads it.
  std::ofstream(path) << "Sub Fail\nPrint \"\xE9\"\nPrint 1 / Len(\"\")\nEnd Sub\n";
  Script script;
  EXPECT_EQ(talAppendTextA(script, nullptr), E_INVALIDARG);
  EXPECT_EQ(talAddFileA(script, "missing.tb"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(talAppendEditWindow(script, GetDesktopWindow()), E_INVALIDARG);
  // The three refused additions above take no number, so this text is piece 1 and the file piece
  // 2.
  EXPECT_EQ(talAppendTextW(script, L"Sub Main\nFail\nEnd Sub\n"), S_OK);
  EXPECT_EQ(talAddFileW(script, L"host_piece.tb"), S_OK);
  EXPECT_EQ(talCompile(script), S_OK);
  DeleteFileA(path);

  // Main in piece 1 calls Fail in piece 2. The line of the error counts from the start of its own
  // piece, hence 3.
  EXPECT_TRUE(FAILED(talExecute(script)));
  EXPECT_EQ(script.Output(), "\xE9");
  EXPECT_EQ(script.LastError().piece, 2);
  EXPECT_EQ(script.LastError().line, 3);
}

TEST(Source, ResumeNextGoesOnAtTheNextLineOfAnyPiece) {
  for (const char* arm : {"On Error Resume Next\n", "On Error GoTo caught\n"}) {
    Script script;
    ASSERT_EQ(talAppendTextA(script, (arm + "x = 1 / 0\n"s).c_str()), S_OK);
    ASSERT_EQ(talAppendTextA(script, "' two\nPrint \"p2 l2\"\nPrint \"p2 l3\"\n"), S_OK);
    // The jump to done keeps the normal flow from running into the handler, where Resume Next
    // would have no error to resume from.
    ASSERT_EQ(script.Compile("GoTo done\ncaught:\nResume Next\ndone:\n"), S_OK);
    EXPECT_EQ(talExecute(script), S_OK);
    EXPECT_EQ(script.Output(), "p2 l2\np2 l3") << arm;
  }
}

TEST(Source, TheQueueHolds511Pieces) {
  Script script;
  for (int piece = 1; piece <= 511; ++piece) ASSERT_EQ(talAppendTextA(script, "\n"), S_OK);
  EXPECT_EQ(talAppendTextA(script, "\n"), E_SCRIPT_LIMIT);
  EXPECT_EQ(talCompile(script), S_OK);
}

TEST(Source, ASecondCompileAddsTheNewPieces) {
  Script script;
  EXPECT_EQ(talCompile(script), S_OK);
  // Two must find both One and n from the earlier compilation, so 1 + 1 prints 2.
  ASSERT_EQ(script.Compile("Dim n\nSub One\nn = 1\nEnd Sub\n"), S_OK);
  ASSERT_EQ(script.Compile("Sub Two\nOne\nPrint n + 1\nEnd Sub\n"), S_OK);
  EXPECT_EQ(talCallFunctionA(script, "Two", nullptr, nullptr), S_OK);
  EXPECT_EQ(script.Output(), "2");
}

TEST(Source, AFailedCompileDoesNotTurnIntoSuccess) {
  Script script;
  EXPECT_EQ(script.Compile("Print 1\nPrint 1 +\n"), E_SCRIPT_SYNTAX);
  // Nothing new was added, but the piece that failed still counts, and the script offers no
  // dispatch either.
  EXPECT_TRUE(FAILED(talCompile(script)));
  IDispatch* dispatch = nullptr;
  EXPECT_EQ(talGetScriptDispatch(script, &dispatch), E_SCRIPT_WRONG_STATE);
}

TEST(Context, StaysUsableAfterEachKindOfFailure) {
  TestObject host;
  Script script;
  talSetGlobalObjectVarW(script, L"Host", &host);
  // Compiling succeeds although the library does not exist. It is looked for when Load calls
  // Nowhere, which then fails with number 48.
  ASSERT_EQ(script.Compile("Declare Sub Nowhere Lib \"no such library\" ()\n"
                           "Sub Load\nNowhere\nEnd Sub\n"
                           "Sub Ask\nHost.Fail\nEnd Sub\n"
                           "Function Twice(n)\nTwice = n * 2\nEnd Function\n"),
            S_OK);
  // Proof of life after a failure: a call with one positional argument, 21, has to return 42.
  const auto twice = [&] {
    VARIANT number{.vt = VT_I4, .lVal = 21};
    DISPPARAMS arguments{&number, nullptr, 1, 0};
    OwnedVariant result;
    EXPECT_EQ(talCallFunctionA(script, "Twice", &arguments, &result), S_OK);
    EXPECT_EQ(result.lVal, 42);
  };

  Script other;
  const TalContext freed = other;
  other.Free();
  AnswerNextBox(IDOK);
  EXPECT_EQ(talCallFunctionA(freed, "Twice", nullptr, nullptr), E_HANDLE);
  EXPECT_EQ(talCallFunctionA(nullptr, "Twice", nullptr, nullptr), E_HANDLE);
  EXPECT_EQ(talAddFileA(script, "missing.tb"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  twice();
  EXPECT_EQ(talCallFunctionA(script, "Load", nullptr, nullptr), E_SCRIPT_RUNTIME);
  EXPECT_EQ(script.LastError().number, 48);
  twice();
  EXPECT_EQ(talCallFunctionA(script, "Ask", nullptr, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(script.LastError().number, 1234);
  twice();
}

// Free is called while the script is still running. The object must remain referenced and the next
// line must still work; the references are given back once the run is over.
TEST(Context, FreedFromItsOwnCallbackLivesUntilTheRunEnds) {
  TestObject host;
  Script script;
  host.Define(L"Quit", [&](const TestObject::Call&) {
    script.Free();
    EXPECT_GT(host.references, 1);
    return S_OK;
  });
  talSetGlobalObjectVarW(script, L"Host", &host);
  EXPECT_EQ(script.Run("Host.Quit\nHost.Value = 5"), S_OK);
  EXPECT_EQ(host.value.iVal, 5);
  EXPECT_EQ(host.references, 1);
}

}  // namespace
}  // namespace talmic::test
