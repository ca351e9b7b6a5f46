#include "tests/hostile/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "core/context.h"
#include "tests/checked/guarded_heap.h"
#include "tests/support/language_case.h"

namespace talmic::test {
namespace {

constexpr size_t kLargestBlock = 4 * 1024 * 1024;
constexpr DWORD kHangMilliseconds = 120'000;

const std::set<std::wstring> kOutOfReach = {
    L"AppActivate", L"Beep",     L"ChDir",     L"ChDrive", L"CreateObject", L"Date",
    L"Dialog",      L"Dir",      L"FileCopy",  L"FileLen", L"GetAttr",      L"GetObject",
    L"HTMLDialog",  L"InputBox", L"Kill",      L"MkDir",   L"MsgBox",       L"Name",
    L"Now",         L"Open",     L"Randomize", L"RmDir",   L"ScriptEditor", L"SendKeys",
    L"SetAttr",     L"Shell",    L"Time",      L"Timer",   L"_NewObject"};

Context& ContextOf(TalContext handle) { return *static_cast<Context*>(handle); }

HRESULT CALLBACK CountYield(TalContext context) {
  return --static_cast<SandboxedScript&>(Script::Of(context)).nYieldsLeft < 0 ? kOutOfTime : S_OK;
}

struct IdleObserver : InstructionObserver {
  HRESULT OnInstruction(SourcePosition, bool) override { return S_OK; }
} g_idleObserver;

// Counts the blocks of OLE's heap, which has the BSTRs and the arrays.
struct OleBlockCounter : IMallocSpy {
  STDMETHODIMP QueryInterface(REFIID, void** out) override { return *out = this, S_OK; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(SIZE_T) PreAlloc(SIZE_T size) override { return size; }
  STDMETHODIMP_(void*) PostAlloc(void* block) override { return nLive += block != nullptr, block; }
  STDMETHODIMP_(void*) PreFree(void* block, BOOL spied) override { return nLive -= spied, block; }
  STDMETHODIMP_(void) PostFree(BOOL) override {}
  STDMETHODIMP_(SIZE_T) PreRealloc(void* block, SIZE_T size, void** out, BOOL) override {
    return *out = block, size;
  }
  STDMETHODIMP_(void*) PostRealloc(void* block, BOOL) override { return block; }
  STDMETHODIMP_(void*) PreGetSize(void* block, BOOL) override { return block; }
  STDMETHODIMP_(SIZE_T) PostGetSize(SIZE_T size, BOOL) override { return size; }
  STDMETHODIMP_(void*) PreDidAlloc(void* block, BOOL) override { return block; }
  STDMETHODIMP_(int) PostDidAlloc(void*, BOOL, int answer) override { return answer; }
  STDMETHODIMP_(void) PreHeapMinimize() override {}
  STDMETHODIMP_(void) PostHeapMinimize() override {}

  long nLive = 0;
} g_oleBlocks;

// Wine's VarFormat family forgets a copy of a value that turns out to be no number, as in
// Format("word", "0.0"). What these built-ins leave on OLE's heap is therefore not counted; what is
// freed meanwhile is, for an error there reaches the host, which may free blocks made before.
constexpr std::wstring_view kLeakInWine[] = {L"Format", L"FormatCurrency", L"FormatNumber",
                                             L"FormatPercent"};

template <size_t kIndex = 0>
void ExcuseWine(ProcedureDesc& builtin) {
  if constexpr (kIndex < std::size(kLeakInWine)) {
    if (builtin.name != kLeakInWine[kIndex]) return ExcuseWine<kIndex + 1>(builtin);
    static const BuiltinHandler format = builtin.pfnHandler;
    builtin.pfnHandler = [](BuiltinCall& call) {
      const long before = g_oleBlocks.nLive;
      format(call);
      g_oleBlocks.nLive = std::min(g_oleBlocks.nLive, before);
    };
  }
}

struct {
  std::mutex lock;
  std::string name;  // empty between two pieces of work
  std::string input;
  DWORD start = 0;
} g_current;

std::string Report(const char* what) {
  const std::string file = g_current.name + ".input";
  std::ofstream(file, std::ios::binary) << g_current.input;
  return g_current.name + " " + what + "; its input is in " + file;
}

[[noreturn]] void Die(const char* how) {
  std::fprintf(stderr, "%s\n", Report(how).c_str());
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
  std::abort();
}

// Prints what lies on the stack that could be a place in the library, for addr2line.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* crash) {
  const auto base = reinterpret_cast<DWORD>(GetModuleHandleA("Talmic40.dll"));
  const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto* stack = reinterpret_cast<DWORD*>(crash->ContextRecord->Esp);
  std::fprintf(stderr, "Exception %lx; library at %lx; code at %lx",
               crash->ExceptionRecord->ExceptionCode, base, crash->ContextRecord->Eip);
  for (int i = 0; i < 256; ++i) {
    if (stack[i] - base < headers->OptionalHeader.SizeOfCode)
      std::fprintf(stderr, " %lx", stack[i]);
  }
  std::fprintf(stderr, "\n");
  Die("crashed");
}

void WatchForHangs() {
  for (;; Sleep(1000)) {
    const std::lock_guard guard(g_current.lock);
    if (!g_current.name.empty() && GetTickCount() - g_current.start > kHangMilliseconds)
      Die("hangs");
  }
}

void StartWatching() {
  // A BSTR that OLE keeps for reuse would look like a leak.
  FindExport<void(WINAPI*)()>(GetModuleHandleA("oleaut32.dll"), "SetOaNoCache")();
  CoRegisterMallocSpy(&g_oleBlocks);
  SetUnhandledExceptionFilter(OnCrash);
  std::thread(WatchForHangs).detach();
  talCheckedHeap()->nLargestBlock = kLargestBlock;
}

long BlocksLeftBy(const std::function<void()>& work) {
  const auto live = [] { return talCheckedHeap()->nLiveBlocks + g_oleBlocks.nLive; };
  const long before = live();
  work();
  return live() - before;
}

void SetCurrent(const std::string& name, const std::string& input) {
  const std::lock_guard guard(g_current.lock);
  g_current.name = name;
  g_current.input = input;
  g_current.start = GetTickCount();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

SandboxedScript::SandboxedScript(DWORD options) : Script(options) {
  // A text that doubles on every round of a loop would take the test's memory, not the script's.
  nMaxPrinted = 1 << 20;
  Context& ctx = ContextOf(*this);
  for (int slot = 0; slot < ctx.nFirstUserSlot; ++slot) {
    ProcedureDesc* builtin = ctx.store[slot].GetProcedure();
    if (!builtin) continue;
    if (kOutOfReach.contains(builtin->name)) {
      builtin->pfnHandler = [](BuiltinCall&) {};
      builtin->pfnShortcut = nullptr;
    }
    ExcuseWine(*builtin);
  }
  talRegisterYieldCallback(*this, CountYield);
}

// Without a library they go to the host, which offers none.
void SandboxedScript::CutOffDeclares() {
  Context& ctx = ContextOf(*this);
  for (int slot = ctx.nFirstUserSlot; slot < ctx.store.Count(); ++slot) {
    ProcedureDesc* desc = ctx.store[slot].GetProcedure();
    if (desc && desc->kind == ProcedureKind::Library) desc->kind = ProcedureKind::Host;
  }
}

void SandboxedScript::AvoidFastLoop() { ContextOf(*this).program.SetDebugNotify(&g_idleObserver); }

void Watch(const std::string& name, const std::string& input, const std::function<void()>& work) {
  static std::once_flag started;
  std::call_once(started, StartWatching);

  // The first use of something may fill a cache; only a leak is left behind again.
  SetCurrent(name, input);
  if (BlocksLeftBy(work) > 0) {
    EXPECT_LE(BlocksLeftBy(work), 0) << Report("leaks");
  }
  SetCurrent("", "");
}

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> found{{"dialog", ReadFile(TALMIC_SOURCE_DIR "/examples/dialog.tb"), 0}};
    for (const LanguageCase& test : FindLanguageCases()) {
      found.push_back({test.name, ReadFile(test.path), test.options});
    }
    return found;
  }();
  return samples;
}

std::string ImageOf(TalContext context) {
  DWORD size = 0;
  if (FAILED(talGetCompiledCodeSize(context, &size))) return {};
  std::string image(size, '\0');
  return SUCCEEDED(talGetCompiledCode(context, image.data(), size)) ? image : "";
}

}  // namespace talmic::test
