// Measures how compiling, appending to a String and growing an array scale, and what contexts hold
// and leave behind.

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/measuring.h"

namespace {

std::string ScriptOfLines(int lines) {
  std::string text;
  for (int i = 0; i < lines / 10; ++i) {
    const std::string name = "Work" + std::to_string(i);
    text += "Function " + name + "(ByVal n As Long, label As String) As Long\n" +
            "  Dim i As Long, total As Long\n"
            "  For i = 1 To n\n"
            "    If i Mod 2 = 0 Then total = total + i\n"
            "  Next\n"
            "  ' The label tells what was done.\n"
            "  label = Left(label, 3) & \"done\"\n  " +
            name + " = total\nEnd Function\n\n";
  }
  return text;
}

double CompileTime(int lines) {
  const std::string text = ScriptOfLines(lines);
  return BestTime([&] { Compile(text); });
}

double AppendTime(int rounds) {
  const Script script = Compile("s = \"\"\nFor i = 1 To " + std::to_string(rounds) +
                                "\n  s = s & \"item\" & \",\"\nNext\n");
  return BestTime([&] { talExecute(script.get()); });
}

// Single appends to an array, which ReDim Preserve grows by one element each time.
double GrowTime(int appends) {
  const Script script = Compile("Dim a() As Long\nFor i = 0 To " + std::to_string(appends - 1) +
                                "\n  ReDim Preserve a(i)\n  a(i) = i\nNext\n");
  return BestTime([&] { talExecute(script.get()); });
}

void PrintScaling(const char* what, const char* unit, int size, int factor,
                  double (*measure)(int)) {
  const double small = measure(size);
  const double large = measure(size * factor);
  std::printf("%s: %d %s %.0f ms, %d %s %.0f ms (%.1f times)\n", what, size, unit, small,
              size * factor, unit, large, large / small);
}

// The bytes in use in all heaps of the process.
long HeapBytes() {
  HANDLE heaps[64];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(heaps), heaps), std::size(heaps));
  long bytes = 0;
  for (DWORD i = 0; i < count; ++i) {
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heaps[i], &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
  }
  return bytes;
}

// Handles are small multiples of four, and are reused.
int OpenHandles() {
  int count = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4) {
    DWORD flags;
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
  }
  return count;
}

void PrintFootprint() {
  const std::string text = "Print Work0(10, \"a\")\n" + ScriptOfLines(30);
  const auto round = [&] { talExecute(Compile(text).get()); };
  round();

  const int handles = OpenHandles();
  const long bytes = HeapBytes();
  {
    const Script script = Compile(text);
    talExecute(script.get());
    std::printf("a compiled small script holds %ld KB\n", (HeapBytes() - bytes) / 1024);
  }
  for (int i = 0; i < 10000; ++i) round();
  std::printf("10,000 rounds of create, compile, run and free leave %+ld bytes and %+d handles\n",
              HeapBytes() - bytes, OpenHandles() - handles);
}

}  // namespace

int main() {
  PrintScaling("compiling", "lines", 1000, 10, CompileTime);
  PrintScaling("appending", "rounds", 100000, 10, AppendTime);
  PrintScaling("growing an array", "appends", 10000, 8, GrowTime);
  PrintFootprint();
}
