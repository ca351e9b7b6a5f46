// Damaged scripts and images end in an error or run; they never crash, hang or leak.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hostile/fuzz.h"
#include "tests/hostile/sandbox.h"
#include "tests/hostile/typed_scripts.h"

namespace talmic::test {
namespace {

// All that a host sees of a run.
std::string Outcome(SandboxedScript& script) {
  script.CutOffDeclares();
  const HRESULT hr = talExecute(script);
  std::string outcome = script.Output() + "\nresult " + std::to_string(hr);
  for (const ReportedError& error : script.errors) {
    outcome += "\nerror " + std::to_string(error.number) + " at " + std::to_string(error.line);
  }
  return outcome;
}

// The general path is the definition, so a script that ends must do the same in the fast loop.
bool RunBothWays(const std::string& name, const std::string& text, DWORD options) {
  SandboxedScript general(options);
  if (FAILED(general.Compile(text))) return false;
  general.AvoidFastLoop();
  const std::string expected = Outcome(general);

  SandboxedScript fast(options);
  fast.Compile(text);
  const bool ends = general.nYieldsLeft >= 0;
  if (ends && text.size() % 2) talRegisterYieldCallback(fast, nullptr);
  const std::string outcome = Outcome(fast);
  EXPECT_TRUE(!ends || outcome == expected) << name << "\n"
                                            << text << "\ngave\n"
                                            << outcome << "\nand not\n"
                                            << expected;
  return true;
}

// Samples are damaged; or, one time in `madeOdds`, a script is made to meet the fast loop.
void FuzzScripts(const std::string& kind, const std::vector<const Sample*>& samples,
                 size_t madeOdds) {
  int compiled = 0;
  Fuzz(kind, [&](const std::string& name, Dice& dice) {
    const Sample& sample = *dice.Pick(samples);
    const bool made = madeOdds && dice.OneIn(madeOdds);
    const std::string text =
        made ? MakeTypedScript(dice) : MutateScript(dice, sample.text, dice.Pick(samples)->text);
    const DWORD options = dice.OneIn(8) ? dice.Below(TAL_OPTION_ALL) : made ? 0 : sample.options;
    Watch(name, text, [&] { compiled += RunBothWays(name, text, options); });
  });
  std::printf("%d of the damaged %ss compiled and ran\n", compiled, kind.c_str());
}

std::vector<const Sample*> SamplesNamed(const std::string& prefix) {
  std::vector<const Sample*> found;
  for (const Sample& sample : Samples()) {
    if (sample.name.starts_with(prefix)) found.push_back(&sample);
  }
  return found;
}

TEST(Fuzz, Scripts) { FuzzScripts("script", SamplesNamed(""), 3); }

TEST(Fuzz, TypedScripts) { FuzzScripts("typed script", SamplesNamed(""), 1); }

// The fast loop reaches into records in ways of its own, which the few scripts of records would
// seldom meet among all the others.
TEST(Fuzz, RecordScripts) {
  const std::vector<const Sample*> records = SamplesNamed("records_");
  ASSERT_FALSE(records.empty());
  FuzzScripts("record script", records, 0);
}

std::vector<std::string> SampleImages() {
  std::vector<std::string> images;
  for (const Sample& sample : Samples()) {
    Script script(sample.options | (images.size() % 2 ? TAL_OPTION_NAME_ALL_VALUES : 0));
    if (FAILED(script.Compile(sample.text))) continue;
    if (std::string image = ImageOf(script); !image.empty()) images.push_back(std::move(image));
  }
  return images;
}

bool LoadAndRun(const std::string& file, const std::string& image) {
  std::ofstream(file, std::ios::binary) << image;
  SandboxedScript script;
  if (FAILED(talLoadCompiledCodeA(script, file.c_str()))) return false;
  Outcome(script);
  ImageOf(script);
  return true;
}

TEST(Fuzz, Images) {
  const std::vector<std::string> images = SampleImages();
  const std::string file = "fuzz-" + std::to_string(GetCurrentProcessId()) + ".image";
  int loaded = 0;
  Fuzz("image", [&](const std::string& name, Dice& dice) {
    const std::string image = MutateImage(dice, dice.Pick(images));
    Watch(name, image, [&] { loaded += LoadAndRun(file, image); });
  });
  std::remove(file.c_str());
  std::printf("%d of the damaged images loaded and ran\n", loaded);
}

// What the fuzzers rely on: whatever a script tries, it touches nothing outside, and it ends.
TEST(Sandbox, KeepsScriptsInside) {
  constexpr char kText[] = R"(
Declare Function CreateDirectoryA Lib "kernel32" (ByVal path As String, ByVal none As Long) As Long
Sub Main
  Begin Dialog Question 100, 50, "Question"
    OKButton 5, 30, 40, 14
  End Dialog
  Dim ask As Question
  On Error Resume Next
  If Shell("cmd /c exit") Then Print "started"
  MkDir "sandbox-mkdir"
  x = CreateDirectoryA("sandbox-declare", 0)
  Open "sandbox-open" For Output As #1
  Close #1
  Set files = CreateObject("Scripting.FileSystemObject")
  files.CreateFolder "sandbox-object"
  MsgBox "This box would wait for a user."
  x = Dialog(ask)
  Do
  Loop
End Sub
)";
  const char* const made[] = {"sandbox-mkdir", "sandbox-declare", "sandbox-open", "sandbox-object"};
  Watch("sandbox", kText, [&] {
    SandboxedScript script;
    ASSERT_EQ(script.Compile(kText), S_OK) << script.LastError();
    script.CutOffDeclares();
    EXPECT_EQ(talExecute(script), kOutOfTime);
    EXPECT_EQ(script.Output(), "");
  });
  for (const char* name : made) EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

}  // namespace
}  // namespace talmic::test
