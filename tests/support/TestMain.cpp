#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  // ctest reads a pipe, where stdout would be fully buffered: a test that ctest kills on its time-out
  // would take everything after its "[ RUN ]" line with it, and with that where it stood.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read the log through LogCapture; keep the console for real failures.
  engine::Log::SetStderrEnabled(false);
  return RUN_ALL_TESTS();
}
