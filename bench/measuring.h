// What the measuring programs share.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "talmic.h"

struct ContextFreer {
  void operator()(TalContext context) const { talFreeContext(context); }
};
using Script = std::unique_ptr<TalContextRecord, ContextFreer>;

// The line that a script printed last.
inline std::string g_printed;

inline ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
  g_printed = record->messageA;
  if (record->kind == TAL_KIND_MESSAGE) return TAL_ACTION_CONTINUE;
  std::fprintf(stderr, "%s\n", record->messageA);
  std::exit(EXIT_FAILURE);
}

inline Script Compile(const std::string& text) {
  TalContext context = nullptr;
  if (FAILED(talCreateContextA("bench", nullptr, nullptr, &context))) std::exit(EXIT_FAILURE);
  talRegisterOutputCallbackA(context, OnOutput);
  talAppendTextA(context, text.c_str());
  talCompile(context);
  return Script(context);
}

// The shortest of three runs, in milliseconds.
double BestTime(const auto& work) {
  using Clock = std::chrono::steady_clock;
  auto best = Clock::duration::max();
  for (int round = 0; round < 3; ++round) {
    const auto begin = Clock::now();
    work();
    best = std::min(best, Clock::now() - begin);
  }
  return std::chrono::duration<double, std::milli>(best).count();
}
