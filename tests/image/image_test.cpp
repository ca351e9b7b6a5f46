// Compiled code that is saved and loaded.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "tests/support/language_case.h"

namespace talmic::test {
namespace {

using namespace std::string_literals;

// Something of every kind that an image holds.
constexpr char kSample[] = R"(
Type Pair
  label As String * 4
  count As Long
End Type
Declare Function lstrlenA Lib "kernel32" (ByVal s As String) As Long
Dim total As Long, pairs(1 To 2, 3) As Pair, one As Pair, words() As String
Sub Main
  Begin Dialog Ask 100, 50, "Ask"
    CheckBox 5, 5, 50, 10, "Sure", .Sure
  End Dialog
  Dim question As Ask
  one.label = "abcdef"
  pairs(2, 3) = one
  total = Twice(lstrlenA(pairs(2, 3).label)) + Err.Number
  Print total & " " & 1.5
End Sub
Function Twice(ByVal total As Long) As Long
  Static calls
  calls = calls + 1
  Twice = total * 2
End Function)";

// Without the room to spare that the reported size includes.
std::string ImageOf(TalContext context) {
  DWORD size = 0;
  if (FAILED(talGetCompiledCodeSize(context, &size))) return "";
  std::string image(size, '\0');
  while (talGetCompiledCode(context, image.data(), size - 1) == S_OK) --size;
  EXPECT_EQ(talGetCompiledCode(context, image.data(), size), S_OK);
  return image.substr(0, size);
}

std::string ImageOf(const std::string& text, DWORD options = 0) {
  Script source(options);
  EXPECT_EQ(source.Compile(text), S_OK) << source.LastError();
  return ImageOf(source);
}

class FromImage : public testing::TestWithParam<LanguageCase> {};

TEST_P(FromImage, RunsAsFromSource) {
  const LanguageCase& test = GetParam();
  Script source(test.options), loaded(test.options);
  ASSERT_EQ(test.Compile(source), S_OK);
  DWORD size = 0;
  if (talGetCompiledCodeSize(source, &size) == E_SCRIPT_CANNOT_COMPLETE) {
    GTEST_SKIP() << source.LastError().detail;
  }
  std::string image(size, '\0');
  ASSERT_EQ(talGetCompiledCode(source, image.data(), size), S_OK);
  ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK);
  EXPECT_TRUE(test.Check(loaded, talExecute(loaded)));
}

std::vector<LanguageCase> CasesThatCompile() {
  std::vector<LanguageCase> cases = FindLanguageCases();
  std::erase_if(cases, [](const LanguageCase& test) { return test.compileErrorLine != 0; });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Language, FromImage, testing::ValuesIn(CasesThatCompile()),
                         LanguageCaseName);

std::string Word(uint16_t n) { return {reinterpret_cast<const char*>(&n), sizeof n}; }
std::string Long(uint32_t n) { return Word(LOWORD(n)) + Word(HIWORD(n)); }

std::string Counted(std::string_view text) {
  std::string bytes = Word(2 * text.size());
  for (const char c : text) bytes += Word(c);
  return bytes;
}

std::string Entry(std::string_view name, int type) { return Counted(name) + Word(type); }

constexpr int kDialogType = 92;

// `lastWords` are the entry, the target, the extra and the address.
std::string Procedure(int kind, VARTYPE result, int arguments, int firstOptional,
                      std::array<int, 4> lastWords) {
  std::string bytes = Entry("", 90) + Long(kind) + Long(0) + Word(result) + Word(arguments) +
                      Word(firstOptional) + Word(0) + Long(0);
  for (const int word : lastWords) bytes += Long(word);
  return bytes;
}

std::string Instruction(int op, int a, int b, int c, int line) {
  return Word(op) + Word(a) + Word(b) + Word(c) + Long(line | 1 << 24);
}

TEST(Image, HasTheBytesOfVersion11) {
  const std::string image = ImageOf(R"(Type Box
                                         n As Long
                                         tag As String * 2
                                       End Type
                                       Declare Function Wait Lib "k" Alias "W" (ByVal t&) As Long
                                       Dim o As Object, b As Box, a(2 To 4) As String * 2
                                       o.Show "hi"
                                       Sub Go(ByVal x As Double)
                                       End Sub)");
  constexpr int kFirst = 142;  // the slot of the first entry
  constexpr uint32_t kByVal = 0x80000000;
  const std::string parts[] = {
      "Verdane Talmic \0"s + Long(11) + Word(12),
      Entry("", -VT_I2) + Long(2) + Long(0),
      Procedure(4, VT_I4, 1, -1, {}) + Counted("Wait") + Counted("W") + Counted("k") +
          Long(kByVal | VT_I4),
      Entry("", -VT_I2) + Long(4) + Long(0),
      Entry("o", VT_DISPATCH),
      Entry("b", VT_USERDEFINED) + Counted("Box") + Word(2) + Word(10) + Word(4) + Word(0),
      Entry("tag", VT_BSTR) + Word(2),
      Entry("n", VT_BYREF | VT_I4),
      Entry("a", VT_ARRAY | VT_BSTR) + Word(1) + Long(3) + Long(2) + Long(4) + Word(2),
      Entry("", -VT_BSTR) + Word(0) + Counted("hi"),
      Procedure(7, VT_EMPTY, 1, -1, {kFirst + 3, DISPID_UNKNOWN, DISPATCH_METHOD}) +
          Counted("Show"),
      Procedure(3, VT_VOID, 1, 1, {3, 0, kFirst + 11, 1}) + Counted("Go") +
          Long(kByVal | (kFirst + 11)),
      Entry("", VT_R8),
      Word(5) + Long(5 * 12),
      Instruction(20, kFirst + 8, -1, -1, 7),
      Instruction(12, kFirst + 9, 1, -1, 7),
      Instruction(4, -1, -1, 4, 0),
      Instruction(10, -1, -1, -1, 9),
      Instruction(10, -1, -1, -1, 0),
  };
  size_t at = 0;
  for (const std::string& part : parts) {
    ASSERT_EQ(image.substr(at, part.size()), part) << "at " << at;
    at += part.size();
  }
  EXPECT_EQ(at, image.size());
}

// A template's position and size of a window, and a text that ends in NUL.
std::string Area(int x, int y, int width, int height) {
  return Word(x) + Word(y) + Word(width) + Word(height);
}

std::string Text(std::string_view text) { return Counted(text).substr(2) + Word(0); }

// What follows the type of the dialog `name`: its template, its record and the names.
std::string DialogIn(const std::string& image, std::string_view name) {
  const size_t at = image.find(Entry(name, kDialogType));
  return at == std::string::npos ? "" : image.substr(at + Entry(name, kDialogType).size());
}

uint32_t LongAt(const std::string& bytes, size_t offset) {
  uint32_t n = 0;
  if (offset + sizeof n <= bytes.size()) std::memcpy(&n, &bytes[offset], sizeof n);
  return n;
}

TEST(Image, HoldsADialogAsItsTemplateAndRecord) {
  Script script;
  ASSERT_EQ(script.Compile(R"(Begin Dialog D 200, 100, "Ab", .F
                                CheckBox 1, 2, 30, 10, "C", .Tick
                                OKButton 1, 14, 30, 14
                              End Dialog
                              Function F(id, action, value)
                              End Function)"),
            S_OK);
  const std::string head =
      Long(0x10C80800) + Long(0) + Word(2) + Area(0, 0, 200, 100) + Word(0) + Word(0) + Text("Ab");
  const std::string check = Long(0x50014003) + Long(0) + Area(1, 2, 30, 10) + Word(0x0300) +
                            Word(0xFFFF) + Word(0x80) + Text("C") + Word(0);
  const std::string ok = Long(0x50014001) + Long(0) + Area(1, 14, 30, 14) + Word(0x0901) +
                         Word(0xFFFF) + Word(0x80) + Text("OK") + Word(0) + Word(0);
  const std::string dialogTemplate = head + check + ok;
  const std::string dialog = DialogIn(ImageOf(script), "D");
  ASSERT_EQ(dialog.substr(0, 2 + dialogTemplate.size()),
            Word(dialogTemplate.size()) + dialogTemplate);

  // Symbols are numbered by the compiling context. A procedure's DISPID is its symbol's number.
  CComPtr2<IDispatch> dispatch;
  ASSERT_EQ(talGetScriptDispatch(script, dispatch.Put()), S_OK);
  const wchar_t* function = L"F";
  DISPID functionSymbol = 0;
  ASSERT_EQ(
      dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(&function), 1, 0, &functionSymbol),
      S_OK);
  const std::string record = dialog.substr(2 + dialogTemplate.size());
  const uint32_t tickSymbol = LongAt(record, 28);
  EXPECT_GT(tickSymbol, 0u);
  const uint32_t kButtonFace = 0x8000000F, kOkSymbol = 168;
  const std::string expected =
      Long(0) + Long(0) + Long(kButtonFace) + Long(0) + Long(functionSymbol) + Long(2) +
      Long(kButtonFace) + Long(tickSymbol) + Long(0) + Long(0) + Long(0) + Long(kButtonFace) +
      Long(kOkSymbol) + Long(0) + Long(-1) + Long(-1) + std::string(20, '\0') + Counted("F") +
      Counted("Tick") + Counted("OK");
  EXPECT_EQ(record.substr(0, expected.size()), expected);
}

// A form's record holds the entries of its controls, which follow those of its property lines.
TEST(Image, HoldsAFormsControlsWhereItsPropertiesPutThem) {
  const std::string image = ImageOf(R"(Begin VB.Form Form1
                                         Caption = "A form"
                                         Width = 4800
                                         ClientHeight = 300
                                         ClientWidth = 4680
                                         Begin VB.TextBox Name1
                                           Left = -600
                                           ClientTop = 300
                                           ClientLeft = 60
                                           Height = 360
                                         End
                                       End)");
  const std::string head = Long(0x10C80000) + Long(0) + Word(1) + Area(0, 0, 252, 172) + Word(0) +
                           Word(0) + Text("A form");
  const std::string box = Long(0x50800000) + Long(0) + Area(-20, -266, -46, 12) + Word(0x0E04) +
                          Word(0xFFFF) + Word(0x81) + Text("") + Word(0) + Word(0);
  const std::string dialogTemplate = head + box;
  const std::string form = DialogIn(image, "Form1");
  ASSERT_EQ(form.substr(0, 2 + dialogTemplate.size()),
            Word(dialogTemplate.size()) + dialogTemplate);

  const std::string record = form.substr(2 + dialogTemplate.size());
  const std::string recordHead = Long(0) + Long(0) + Long(0xC0C0C0) + Long(1) + Long(-1) + Long(5);
  EXPECT_EQ(record.substr(0, recordHead.size()), recordHead);
  EXPECT_GT(LongAt(record, 28), 0u);  // the symbol of its name
  EXPECT_GT(LongAt(record, 32), 0u);  // the slot of its field
  EXPECT_EQ(record.substr(36, 8), Long(4) + Long(0));
  EXPECT_EQ(record.substr(44, 20 + 2 + Counted("Name1").size()),
            std::string(20, '\0') + Counted("") + Counted("Name1"));
}

TEST(Image, ReportsRoomToSpareForARecord) {
  Script script;
  ASSERT_EQ(script.Compile("Type Box \n n As Long \n End Type \n Dim b As Box"), S_OK);
  DWORD size = 0;
  EXPECT_EQ(talGetCompiledCodeSize(script, &size), S_OK);
  EXPECT_EQ(size, ImageOf(script).size() + 198);
}

TEST(Image, HoldsNothingOfARun) {
  Script script;
  ASSERT_EQ(script.Compile(kSample), S_OK);
  const std::string before = ImageOf(script);
  ASSERT_EQ(talExecute(script), S_OK);
  ASSERT_EQ(talSetBreakpoint(script, 1, 15), S_OK);
  EXPECT_EQ(ImageOf(script), before);
}

TEST(Image, ComesBackFromAFileWithItsGlobalsAndProcedures) {
  for (const DWORD options : {0, +TAL_OPTION_NAME_ALL_VALUES}) {
    Script source(options), loaded;
    ASSERT_EQ(source.Compile(kSample), S_OK);
    ASSERT_EQ(talSaveCompiledCodeA(source, "sample.image"), S_OK);
    ASSERT_EQ(talLoadCompiledCodeW(loaded, L"sample.image"), S_OK);
    EXPECT_EQ(talExecute(loaded), S_OK);
    EXPECT_EQ(loaded.Output(), "8 1.5");

    OwnedVariant total, twice;
    EXPECT_EQ(talGetGlobalVariantVarA(loaded, "total", &total), S_OK);
    EXPECT_EQ(talGetGlobalVariantVarA(loaded, "calls", &twice), DISP_E_UNKNOWNNAME);
    DISPPARAMS arguments{.rgvarg = &total, .cArgs = 1};
    EXPECT_EQ(talCallFunctionA(loaded, "twice", &arguments, &twice), S_OK);
    EXPECT_EQ(twice.lVal, 16);

    CComPtr2<IDispatch> dispatch;
    ASSERT_EQ(talGetScriptDispatch(loaded, dispatch.Put()), S_OK);
    const wchar_t* name = L"Twice";
    DISPID id = DISPID_UNKNOWN;
    OwnedVariant result;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(&name), 1, 0, &id), S_OK);
    EXPECT_EQ(
        dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &arguments, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.lVal, 16);

    EXPECT_EQ(talLoadCompiledCodeA(loaded, "sample.image"), E_FAIL);
  }
  std::filesystem::remove("sample.image");
  EXPECT_EQ(talLoadCompiledCodeA(Script(), "sample.image"),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// The refusal comes after a run that failed on line 2, and has nothing to do with that line.
TEST(Image, GoesOnlyIntoAFreshContext) {
  const std::string image = ImageOf("Print 1");
  std::ofstream("fresh.image", std::ios::binary) << image;
  Script script;
  ASSERT_TRUE(FAILED(script.Run("x = 1\nPrint 1 / Len(\"\")")));
  ASSERT_EQ(script.LastError().line, 2);
  const HRESULT answers[] = {talSetCompiledCode(script, image.data()),
                             talLoadCompiledCodeA(script, "fresh.image"),
                             talLoadCompiledCodeW(script, L"fresh.image")};
  ASSERT_EQ(script.errors.size(), 4u);
  for (size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i], E_FAIL);
    EXPECT_EQ(script.errors[i + 1].piece, 0);
    EXPECT_EQ(script.errors[i + 1].line, 0);
    EXPECT_EQ(script.errors[i + 1].message, "Error - Internal error");
  }
  std::filesystem::remove("fresh.image");
}

TEST(Image, HoldsANullConstantAndNamedArgumentsInTheirPlaces) {
  Script loaded;
  const std::string image =
      ImageOf(R"(Declare Function MulDiv Lib "kernel32" (ByVal a&, ByVal b&, ByVal c&) As Long
                                       Const unknown = Null
                                       Print IsNull(unknown) & MulDiv(6, B:=4, c:=3))");
  ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK);
  EXPECT_EQ(talExecute(loaded), S_OK);
  EXPECT_EQ(loaded.Output(), "True8");
}

TEST(Image, SaysWhatItCannotHold) {
  const std::pair<std::string, const char*> cases[] = {
      {"Type A \n n As Long \n End Type \n Type B \n a1 As A \n End Type \n Dim x As B",
       "a record inside a record"},
      {"Err.Raise Number:=5", "a named argument"},
      {"Sub Pair(a, b) \n End Sub \n Pair b:=1, a:=2", "a named argument"},
      {"Print \"" + std::string(40'000, 'x') + "\"", "a text of more than 32,767 characters"},
  };
  for (const auto& [text, what] : cases) {
    Script script;
    ASSERT_EQ(script.Compile(text), S_OK) << script.LastError();
    EXPECT_EQ(talSaveCompiledCodeA(script, "refused.image"), E_SCRIPT_CANNOT_COMPLETE);
    EXPECT_EQ(script.LastError().detail, "Compiled code cannot hold "s + what);
  }
  EXPECT_FALSE(std::filesystem::exists("refused.image"));
}

// An image keeps the low bits of each instruction's piece, and the order of the code the rest.
TEST(Image, GivesBackPiecesPast255OrSaysItCannot) {
  for (const int empty : {0, 254, 255}) {
    SCOPED_TRACE(empty);
    Script source, loaded;
    ASSERT_EQ(talAppendTextA(source, "n = 1\n"), S_OK);
    for (int piece = 2; piece < 300; ++piece) {
      ASSERT_EQ(talAppendTextA(source, piece <= 1 + empty ? "\n" : "n = n + 1\n"), S_OK);
    }
    ASSERT_EQ(source.Compile("Print n\nPrint 1 / Len(\"\")\n"), S_OK);
    if (empty == 255) {
      DWORD size = 0;
      EXPECT_EQ(talGetCompiledCodeSize(source, &size), E_SCRIPT_CANNOT_COMPLETE);
      EXPECT_EQ(source.LastError().detail,
                "Compiled code cannot hold 255 pieces in a row without code");
      continue;
    }
    const std::string image = ImageOf(source);
    ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK);
    EXPECT_EQ(talSetBreakpoint(loaded, 44, 2), E_FAIL);
    EXPECT_EQ(talSetBreakpoint(loaded, 300, 2), S_OK);
    EXPECT_EQ(talClearBreakpoint(loaded, 300, 2), S_OK);
    EXPECT_TRUE(FAILED(talExecute(loaded)));
    EXPECT_EQ(loaded.Output(), std::to_string(299 - empty));
    EXPECT_EQ(loaded.LastError().piece, 300);
    EXPECT_EQ(loaded.LastError().line, 2);
  }
}

// Each cut ends where readable memory does, as the export is given no length.
TEST(Image, IsRefusedWhereverItIsCutOff) {
  constexpr size_t kRoom = 64 * 1024;
  const std::string image = ImageOf(kSample);
  char* start = static_cast<char*>(VirtualAlloc(nullptr, 2 * kRoom, MEM_RESERVE, PAGE_NOACCESS));
  char* end = static_cast<char*>(VirtualAlloc(start, kRoom, MEM_COMMIT, PAGE_READWRITE)) + kRoom;
  Script script;
  for (size_t size = 0; size <= image.size(); ++size) {
    const HRESULT hr = talSetCompiledCode(script, std::memcpy(end - size, image.data(), size));
    ASSERT_EQ(hr, size < image.size() ? E_SCRIPT_INVALID_IMAGE : S_OK) << size;
  }
  VirtualFree(start, 0, MEM_RELEASE);
  EXPECT_EQ(talExecute(script), S_OK);
}

TEST(Image, IsRefusedWhenItIsDamaged) {
  const std::string image = ImageOf("Dim n As Long \n Again: \n n = 1 \n GoTo Again");
  const size_t move = image.size() - 36, jump = image.size() - 24;
  const std::string call = ImageOf("Err.Raise 5, \"here\", \"there\"");
  const size_t member = call.find(Procedure(7, VT_EMPTY, 3, -1, {}).substr(0, 24));
  ASSERT_NE(member, call.npos);
  std::string falling = image;  // the low bits of the pieces, which rise through the code
  falling[move + 11] = static_cast<char>(200);
  const std::tuple<const std::string&, size_t, char> damages[] = {
      {image, 16, 10},                                              // the version
      {image, image.find("n\0\x03\0"s) + 2, 14},                    // a type
      {image, move, 22},                                            // an opcode
      {image, move + 3, 9},                                         // a slot
      {image, jump + 6, 9},                                         // a jump's target
      {call, member + 32, DISPATCH_METHOD | DISPATCH_PROPERTYPUT},  // how a member is invoked
      {falling, jump + 11, 100},                                    // pieces past the last
  };
  for (const auto& [original, offset, byte] : damages) {
    Script script;
    std::string damaged = original;
    damaged[offset] = byte;
    EXPECT_EQ(talSetCompiledCode(script, damaged.data()), E_SCRIPT_INVALID_IMAGE) << offset;
    EXPECT_EQ(script.LastError().message, "Error - Invalid file\n");
  }
}

TEST(Image, IsRefusedWhenADialogKeepsAValueOutsideItsFields) {
  const std::string image = ImageOf(
      "Begin Dialog D 100, 50, \"D\" \n CheckBox 1, 1, 40, 10, \"C\", .c \n End Dialog \n"
      "Dim v As D");
  const std::string dialog = DialogIn(image, "D");
  const size_t field = image.size() - dialog.size() + sizeof(WORD) + LOWORD(LongAt(dialog, 0)) + 32;
  ASSERT_GT(LongAt(image, field), 0u);
  for (const uint32_t slot : {1u, 60'000u}) {
    Script script;
    const std::string damaged = image.substr(0, field) + Long(slot) + image.substr(field + 4);
    EXPECT_EQ(talSetCompiledCode(script, damaged.data()), E_SCRIPT_INVALID_IMAGE) << slot;
  }
}

// Outside its procedure, a cell of the procedure's frames is only their pattern.
TEST(Image, KeepsTheModulesCodeOutOfAProceduresFrames) {
  std::string image = ImageOf(
      "Type Pair \n a As Integer \n b As String \n End Type \n"
      "Sub Show(p As Pair) \n Print p.b \n End Sub \n"
      "Dim hidden As Pair \n hidden.b = \"two\" \n Show hidden");
  // The call of Print with p.b, the Sub's return, and the module's move into hidden.b, which is
  // made to move into p.b instead.
  const size_t print = image.find("\x0c\0\x14\0\x01\0"s), move = print + 24;
  ASSERT_NE(print, image.npos);
  ASSERT_EQ(image.substr(move, 2), "\x01\0"s);
  image.replace(move + 6, 2, image.substr(print + 6, 2));

  Script script;
  ASSERT_EQ(talSetCompiledCode(script, image.data()), S_OK);
  EXPECT_EQ(talExecute(script), E_SCRIPT_ILLEGAL_INSTRUCTION);
  EXPECT_EQ(script.LastError().line, 9);
  EXPECT_TRUE(script.printed.empty());
}

TEST(Image, LeavesNothingToBuildOnWhenMemoryRunsOutHalfway) {
  std::string text = "Sub Main \n Dim big(1 To 77) As Double \n";
  for (int i = 0; i < 500; ++i) text += "Dim local" + std::to_string(i) + " \n";
  std::string image = ImageOf(text + "End Sub");
  const size_t bounds = image.find(Long(77) + Long(1));
  image.replace(bounds, sizeof(uint32_t), Long(INT32_MAX));

  Script script;
  EXPECT_EQ(talSetCompiledCode(script, image.data()), E_OUTOFMEMORY);
  EXPECT_LT(ImageOf(script).size(), image.size());
  EXPECT_EQ(script.Compile("Main"), E_SCRIPT_INVALID_IMAGE);
}

}  // namespace
}  // namespace talmic::test
