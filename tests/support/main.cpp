// The entry point of every test program: one apartment thread, as in an ordinary host.

#include <gtest/gtest.h>
#include <ole2.h>

#include <optional>

#include "tests/support/desktop.h"

namespace {

class WatchEveryTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { m_watch.emplace(); }
  void OnTestEnd(const testing::TestInfo&) override { m_watch.reset(); }

  std::optional<talmic::test::DialogWatch> m_watch;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new WatchEveryTest);
  OleInitialize(nullptr);
  const int result = RUN_ALL_TESTS();
  OleUninitialize();
  return result;
}
