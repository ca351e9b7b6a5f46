// The loop of every fuzzer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/hostile/mutation.h"

namespace talmic::test {

// Calls `runCase(name, dice)` for the first few hundred cases, or for those that the environment
// variable TALMIC_FUZZ names as "FIRST COUNT". A case's number is its seed.
void Fuzz(const std::string& kind, const auto& runCase) {
  unsigned first = 0;
  unsigned count = 500;
  if (const char* range = std::getenv("TALMIC_FUZZ")) std::sscanf(range, "%u %u", &first, &count);

  for (unsigned number = first; number < first + count; ++number) {
    Dice dice(number);
    runCase(kind + "-" + std::to_string(number), dice);
  }
}

}  // namespace talmic::test
