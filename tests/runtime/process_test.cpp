// The built-ins whose effects reach beyond the script: programs, the current folder, open files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scope.h"
#include "tests/support/desktop.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

namespace fs = std::filesystem;

TEST(Shell, StartsAProgramOrSaysWhyNot) {
  fs::remove("shelled");
  EXPECT_EQ(Printed(R"(Print Shell("cmd /c mkdir shelled", 6) > 0)"), "True");
  EXPECT_TRUE(WaitFor([] { return fs::remove("shelled"); }));

  EXPECT_EQ(ErrorOf(R"(Shell "no-such-program.exe")").number, 53);
}

TEST(CurrentFolder, FollowsChDriveAndChDir) {
  const OnExit restore([home = fs::current_path()] { fs::current_path(home); });
  EXPECT_EQ(Printed(R"(ChDrive "c"
                       ChDir "\windows"
                       Print CurDir, CurDir("c"))"),
            R"(C:\windows C:\windows)");
  EXPECT_EQ(ErrorOf(R"(ChDir "nowhere")").number, 76);
}

TEST(OpenFiles, AreClosedWithTheirScript) {
  Printed(R"(Open "left_open.tmp" For Output As #0)");
  EXPECT_TRUE(DeleteFileA("left_open.tmp"));
}

TEST(Files, HoldWideOrAnsiText) {
  const std::wstring wide = L"Some wide text, enough to be told from ANSI";
  std::ofstream("wide.tmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  EXPECT_EQ(Printed(R"(Open "wide.tmp" For Input As #1 : Print Input(LOF(1), #1))"),
            "Some wide text, enough to be told from ANSI");
  fs::remove("wide.tmp");
}

}  // namespace
}  // namespace talmic::test
