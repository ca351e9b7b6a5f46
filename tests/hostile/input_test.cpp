// Damaged scripts and images end in an error or run; they never crash, hang or leak.

#include <fstream>

#include "tests/hostile/fuzz.h"
#include "tests/hostile/sandbox.h"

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

TEST(Fuzz, Scripts) {
  int compiled = 0;
  Fuzz("script", [&](const std::string& name, Dice& dice) {
    const Sample& sample = dice.Pick(Samples());
    const std::string text = MutateScript(dice, sample.text, dice.Pick(Samples()).text);
    const DWORD options = dice.OneIn(8) ? dice.Below(TAL_OPTION_ALL) : sample.options;
    Watch(name, text, [&] { compiled += RunBothWays(name, text, options); });
  });
  std::printf("%d of the damaged scripts compiled and ran\n", compiled);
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

}  // namespace
}  // namespace talmic::test
