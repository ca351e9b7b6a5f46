// Where untrusted input runs: a script that can reach nothing outside and cannot run for ever, and
// a watch for crashes, hangs and leaks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/script.h"

namespace talmic::test {

// The answer with which the yield callback ends a run that has had its share.
constexpr HRESULT kOutOfTime = 77;

// The library has no switch for this, so the sandbox takes the handlers out of the context itself:
// those of files, windows, processes and objects, and of the clock, so that runs repeat.
class SandboxedScript : public Script {
 public:
  explicit SandboxedScript(DWORD options = 0);

  // To be called before anything runs, whenever code has been compiled or loaded.
  void CutOffDeclares();

  // Makes every instruction take the executor's general path.
  void AvoidFastLoop();

  int nYieldsLeft = 300;
};

// Runs `work`, and fails the test when it leaves blocks of the library's or OLE's heap behind. A
// crash or a hang ends the program. Each of the three leaves `input` in a file called `name`.input.
void Watch(const std::string& name, const std::string& input, const std::function<void()>& work);

// The texts of the language tests and examples, and the options that each runs with.
struct Sample {
  std::string name;
  std::string text;
  DWORD options;
};
const std::vector<Sample>& Samples();

// Empty when the code cannot be saved.
std::string ImageOf(TalContext context);

}  // namespace talmic::test
