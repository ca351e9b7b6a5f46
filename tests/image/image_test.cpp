// Compiled code that is saved and loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/variant.h"
#include "tests/support/desktop.h"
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

TEST(Image, HasTheBytesOfVersion11) {
  const std::string image = ImageOf("Dim s As String * 3, a(2 To 4, 1) As Integer");
  const std::string head = "Verdane Talmic \0\x0B\0\0\0"s;
  const std::string fixedString = "\x02\0s\0\x08\0\x03\0"s;
  const std::string array =
      "\x02\0a\0\x02\x20\x02\0"s + "\x02\0\0\0\0\0\0\0"s + "\x03\0\0\0\x02\0\0\0"s + "\x02\0\0\0"s;
  const std::string oneReturn = "\x01\0\x0C\0\0\0\x0A\0\xFF\xFF\xFF\xFF\xFF\xFF"s;
  EXPECT_TRUE(image.starts_with(head));
  EXPECT_NE(image.find(fixedString), image.npos);
  EXPECT_NE(image.find(array), image.npos);
  EXPECT_EQ(image.rfind(oneReturn), image.size() - oneReturn.size() - sizeof(uint32_t));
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

    EXPECT_EQ(talLoadCompiledCodeA(loaded, "sample.image"), E_FAIL);
  }
  std::filesystem::remove("sample.image");
  EXPECT_EQ(talLoadCompiledCodeA(Script(), "sample.image"),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST(Image, KeepsTheFieldsOfADialog) {
  Script loaded;
  const std::string image = ImageOf(R"(Sub Main
                                         Begin Dialog Ask 100, 50, "Ask"
                                           CheckBox 5, 5, 50, 10, "Sure", .Sure
                                           OKButton 5, 25, 50, 14
                                         End Dialog
                                         Dim question As Ask
                                         Print Dialog(question) & " " & question.Sure
                                       End Sub)");
  ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK);
  OnNextDialog([](HWND dialog) {
    Click(FindChild(dialog, "Sure"));
    Click(FindChild(dialog, "OK"));
  });
  EXPECT_EQ(talExecute(loaded), S_OK);
  EXPECT_EQ(loaded.Output(), "-1 1");
}

TEST(Image, KeepsTheControlsOfAFormBehindItsProperties) {
  Script loaded;
  const std::string image = ImageOf(R"(Begin VB.Form Form1
                                         Caption = "A form"
                                         Width = 4800
                                         ClientHeight = 300
                                         Begin VB.TextBox Entry
                                           Width = 1800
                                         End
                                         Begin VB.CommandButton Done
                                           Caption = "Done"
                                           Width = 900
                                           Height = 420
                                         End
                                       End
                                       Function Done_Click As Integer
                                         DlgText "Entry", "typed"
                                         Print DlgText("Entry")
                                       End Function)");
  ASSERT_EQ(talSetCompiledCode(loaded, image.data()), S_OK);
  OnNextDialog([](HWND dialog) { Click(FindChild(dialog, "Done")); });
  EXPECT_EQ(talExecute(loaded), S_OK);
  EXPECT_EQ(loaded.Output(), "typed");
}

TEST(Image, SaysWhatItCannotHold) {
  const std::pair<std::string, const char*> cases[] = {
      {"Type A \n n As Long \n End Type \n Type B \n a1 As A \n End Type \n Dim x As B",
       "a record inside a record"},
      {"Err.Raise Number:=5", "a named argument"},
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
  const std::pair<size_t, char> damages[] = {
      {16, 10},                            // the version
      {image.find("n\0\x03\0"s) + 2, 14},  // a type
      {move, 22},                          // an opcode
      {move + 3, 9},                       // a slot
      {jump + 6, 9},                       // a jump's target
  };
  for (const auto& [offset, byte] : damages) {
    Script script;
    std::string damaged = image;
    damaged[offset] = byte;
    EXPECT_EQ(talSetCompiledCode(script, damaged.data()), E_SCRIPT_INVALID_IMAGE) << offset;
    EXPECT_EQ(script.LastError().message, "Error - Invalid file\n");
  }
}

}  // namespace
}  // namespace talmic::test
