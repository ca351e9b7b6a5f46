// Runs the scenarios of the host written in C.

#include "tests/host/c_host.h"

#include <gtest/gtest.h>

// Records the failure at the place in the C file where the check stands. It is not fatal, so the
// scenario goes on to its clean-up.
void ReportFailedCheck(const char* file, int line, const char* condition, const char* seen) {
  ADD_FAILURE_AT(file, line) << condition << "\nThe callbacks saw: " << seen;
}

TEST(CHost, DebugsThreeCallsDeep) { DebugThreeCallsDeep(); }
TEST(CHost, BindsGlobalsOfEveryType) { BindGlobalsOfEveryType(); }
TEST(CHost, ReceivesEveryAnsiCallback) { ReceiveEveryCallback(false); }
TEST(CHost, ReceivesEveryWideCallback) { ReceiveEveryCallback(true); }
