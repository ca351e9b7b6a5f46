// Every allocation may fail: the host gets an error, and a context that it can free.

#include <gtest/gtest.h>

#include "tests/checked/guarded_heap.h"
#include "tests/hostile/sandbox.h"

namespace talmic::test {
namespace {

// Ends in a single Print, whose text shows whether all came through: Left gives "A LONG" from the
// upper-cased part, and Depth(3) joins 3, 2 and 1 stars to "******".
constexpr char kScript[] = R"(
Type Entry
  label As String
  code As String * 4
  extra As Variant
End Type
Const Greeting = "Hello, " & "world"
Begin Dialog Ask 100, 50, "Ask"
  TextBox 5, 5, 90, 12, .answer
  OKButton 5, 30, 40, 14
End Dialog
Dim entries() As Entry
Dim words(2) As String
ReDim entries(1)
entries(0).label = Greeting
entries(0).extra = Array(1, "two")
ReDim Preserve entries(2)
entries(2) = entries(0)
For Each part In Array("a long enough text to need a buffer", 2.5)
  words(1) = words(1) & UCase(part)
Next
Err.Description = Format(1234.5, "0.00")
Print Left(words(1), 6), entries(2).label, Depth(3), Err.Description

Function Depth(ByVal n As Long) As String
  Dim marks(3) As String
  marks(n) = String(n, "*")
  If n > 0 Then Depth = marks(n) & Depth(n - 1)
End Function
)";

std::string g_printed;

// Keeps only the last message. Errors are reported here too, but do not replace it.
ErrorAction CALLBACK Record(ErrorRecord* record) {
  if (record->kind == TAL_KIND_MESSAGE) g_printed = record->messageA;
  return TAL_ACTION_CONTINUE;
}

// Makes a context, has `fill` give it its code, and runs that.
HRESULT RunAll(const std::function<HRESULT(TalContext)>& fill) {
  TalContext context = nullptr;
  HRESULT hr = talCreateContextA("memory", nullptr, nullptr, &context);
  // Without a context there is nothing to free.
  if (FAILED(hr)) return hr;
  talRegisterOutputCallbackA(context, Record);
  hr = fill(context);
  if (SUCCEEDED(hr)) hr = talExecute(context);
  // Freeing must succeed even after a failed fill or run, and its result does not replace `hr`.
  EXPECT_EQ(talFreeContext(context), S_OK);
  return hr;
}

void FailEachAllocation(const std::function<HRESULT(TalContext)>& fill, bool staysShort) {
  HeapControl& heap = *talCheckedHeap();
  heap.bStaysShort = staysShort;
  bool reached = true;
  for (long request = 0; reached && !testing::Test::HasFailure(); ++request) {
    Watch("allocation-" + std::to_string(request), kScript, [&] {
      g_printed.clear();
      heap.nRequests = 0;
      heap.nFailingRequest = request;
      const HRESULT hr = RunAll(fill);
      // Turned off before the checks, so that their own allocations do not fail.
      heap.nFailingRequest = -1;
      // If a run makes 40 requests, numbers 0 to 39 are reached and 40 is not. That last run goes
      // undisturbed and ends the loop.
      reached = heap.nRequests > request;
      if (FAILED(hr) && reached) return;
      // Reached when nothing failed, or when the run succeeded in spite of it; either way the
      // output must be whole.
      EXPECT_EQ(g_printed, "A LONG Hello, world ****** 1234.50") << "request " << request;
    });
  }
}

HRESULT CompileScript(TalContext context) {
  const HRESULT hr = talAppendTextA(context, kScript);
  return FAILED(hr) ? hr : talCompile(context);
}

TEST(ShortOfMemory, Once) { FailEachAllocation(CompileScript, false); }

TEST(ShortOfMemory, FromThenOn) { FailEachAllocation(CompileScript, true); }

TEST(ShortOfMemory, WithAnImage) {
  Script script;
  ASSERT_EQ(script.Compile(kScript), S_OK);
  // Made before any request fails, so that only loading and running are tested.
  const std::string image = ImageOf(script);
  FailEachAllocation([&](TalContext context) { return talSetCompiledCode(context, image.data()); },
                     false);
}

}  // namespace
}  // namespace talmic::test
