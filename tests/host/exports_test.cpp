// Programs already built import these names and ordinals, so none may ever change.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Every entry stands for two exports, the name with A and the name with W. The wide ordinal is
// often the ANSI one plus 10000, but not for talSetDialogFont, the Single functions or
// talAddTypeLibFileRef, so it has to be written out and cannot be computed.
constexpr struct {
  const char* name;
  int ansi;
  int wide;
} kPairs[] = {
    {"talCreateContext", 1, 10001},
    {"talSetDialogFont", 2, 20001},
    {"talAppendText", 11, 10011},
    {"talAddFile", 12, 10012},
    {"talCallFunction", 36, 10036},
    {"talRegisterOutputCallback", 5, 10005},
    {"talRegisterGetProcAddrCallback", 6, 10006},
    {"talRegisterUndefFuncCallback", 7, 10007},
    {"talRegisterDimVarCallback", 8, 10008},
    {"talRegisterParseFuncCallback", 9, 10009},
    {"talRegisterUndefVarCallback", 81, 10081},
    {"talSetErrorCode", 33, 10033},
    {"talDebugFunction", 37, 10037},
    {"talSetGlobalIntegerVar", 16, 10016},
    {"talSetGlobalLongVar", 17, 10017},
    {"talSetGlobalSingleVar", 171, 11017},
    {"talSetGlobalStringVar", 18, 10018},
    {"talSetGlobalDoubleVar", 19, 10019},
    {"talSetGlobalObjectVar", 20, 10020},
    {"talSetGlobalBooleanVar", 21, 10021},
    {"talSetGlobalVariantVar", 22, 10022},
    {"talSetGlobalArrayElement", 23, 10023},
    {"talSetGlobalIntegerRef", 24, 10024},
    {"talSetGlobalLongRef", 25, 10025},
    {"talSetGlobalSingleRef", 251, 11025},
    {"talSetGlobalStringRef", 26, 10026},
    {"talSetGlobalFixedStringRef", 27, 10027},
    {"talSetGlobalDoubleRef", 28, 10028},
    {"talSetGlobalObjectRef", 29, 10029},
    {"talSetGlobalBooleanRef", 30, 10030},
    {"talSetGlobalVariantRef", 31, 10031},
    {"talSetGlobalArrayRef", 32, 10032},
    {"talGetVarValueString", 42, 10042},
    {"talGetGlobalIntegerVar", 43, 10043},
    {"talGetGlobalLongVar", 44, 10044},
    {"talGetGlobalSingleVar", 441, 11044},
    {"talGetGlobalStringVar", 45, 10045},
    {"talGetGlobalDoubleVar", 46, 10046},
    {"talGetGlobalBooleanVar", 47, 10047},
    {"talGetGlobalVariantVar", 48, 10048},
    {"talGetGlobalArrayElement", 49, 10049},
    {"talSaveCompiledCode", 56, 10056},
    {"talLoadCompiledCode", 59, 10059},
    {"talAddTypeLibFileRef", 111, 112},
};

// These names are looked up exactly as written. The W that ends a few of them is part of the name,
// and there is no ANSI partner to check.
constexpr struct {
  const char* name;
  int ordinal;
} kSingles[] = {
    {"talFreeContext", 54},
    {"talSetUserParam", 3},
    {"talGetUserParam", 4},
    {"talAppendEditWindow", 120},
    {"talSetSymbolTableSize", 104},
    {"talSetOption", 10002},
    {"talVersion", 55},
    {"talCompile", 15},
    {"talExecute", 35},
    {"talRegisterYieldCallback", 10},
    {"talRegisterDebugCursorCallbacks", 91},
    {"talGetRuntimeInfo", 411},
    {"talSetBreakpoint", 371},
    {"talClearBreakpoint", 372},
    {"talDebugStep", 38},
    {"talDebugStepInto", 39},
    {"talDebugGo", 40},
    {"talDebugReset", 41},
    {"talEnumValidTokensW", 151},
    {"talClearDispIDCache", 93},
    {"talGetCompiledCodeSize", 57},
    {"talGetCompiledCode", 58},
    {"talSetCompiledCode", 60},
    {"talAddTypeLibReference", 110},
    {"talSetDefaultDispatch", 34},
    {"talGetScriptDispatch", 73},
    {"talShowHTMLDialogW", 10101},
    {"DllCanUnloadNow", 50},
    {"DllGetClassObject", 51},
    {"DllRegisterServer", 52},
    {"DllUnregisterServer", 53},
};

// Checked for presence, with no ordinal promised. The decorated names are compared literally, so a
// change of calling convention or parameters that alters the decoration breaks them.
constexpr const char* kByNameOnly[] = {
    "talInitTalmicEdit", "talIsEditWindow", "talGetAttributes",
    "talScriptEditor",   "talStartScript",  "DynDialogProc",
    "_InitDlgProc@8",    "_EnterProc@8",    "?JrnlPlayBackHook@@YGJHIJ@Z"};

// Reads the count from the headers of the loaded image. A module handle is the address where the
// image begins, and offsets in the export directory count from there. The library must be loaded
// and must have an export directory.
DWORD CountNames(HMODULE library) {
  const auto* base = reinterpret_cast<const BYTE*>(library);
  const LONG headersOffset = reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew;
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + headersOffset);
  const DWORD offset =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress;
  return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + offset)->NumberOfNames;
}

TEST(Exports, KeepTheirNamesAndOrdinals) {
  // Does not load the library: it has to be in the process already. No reference is taken, so
  // there is nothing to release.
  const HMODULE library = GetModuleHandleA("Talmic40.dll");
  const auto expectAt = [&](const std::string& name, int ordinal) {
    const FARPROC function = GetProcAddress(library, name.c_str());
    // Name and ordinal must lead to the same address. The test for null is needed because two
    // failed lookups would also compare equal.
    EXPECT_TRUE(function && function == GetProcAddress(library, MAKEINTRESOURCEA(ordinal))) << name;
  };
  for (const auto& [name, ansi, wide] : kPairs) {
    expectAt(name + std::string("A"), ansi);
    expectAt(name + std::string("W"), wide);
  }
  for (const auto& [name, ordinal] : kSingles) expectAt(name, ordinal);
  for (const char* name : kByNameOnly) EXPECT_TRUE(GetProcAddress(library, name)) << name;
  // The checked build exports this one name more, which the count below has to allow for.
  const bool isCheckedBuild = GetProcAddress(library, "talCheckedHeap");
  // 44 pairs give 88 names, and with 31 single ones and 9 known by name alone that makes 128. An
  // export missing from the tables therefore fails here; whoever adds one must extend a table and
  // this number.
  EXPECT_EQ(CountNames(library), 128u + isCheckedBuild);
}

}  // namespace
