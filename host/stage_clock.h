// Optional timing of the stages of one transform call, for the benchmark
// only: compiled in with GAUSSGRID_STAGE_TIMING (a build made by
// scripts/bench), where each call prints one line
//   gaussgrid-stages <entry> <stage> <ms> <stage> <ms> ...
// through the host.  In every other build the clock is empty and costs
// nothing.
#pragma once

#if defined(GAUSSGRID_STAGE_TIMING) && !defined(GAUSSGRID_STANDIN)
#include <chrono>
#include <cstdio>
#include <cstring>
#endif

#include "binding.h"

namespace gg::host {

#if defined(GAUSSGRID_STAGE_TIMING) && !defined(GAUSSGRID_STANDIN)
class StageClock {
 public:
  explicit StageClock(const char *entry) : entry_(entry), last_(Clock::now()) {}
  // Ends the stage `name` (a word) now.
  void mark(const char *name) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    const std::size_t used = std::strlen(line_);
    if (used + 64 < sizeof line_)
      std::snprintf(line_ + used, sizeof line_ - used, " %s %.3f", name, ms);
  }
  // Prints the line; the entry calls it as its last step.
  void print() { mexPrintf("gaussgrid-stages %s%s\n", entry_, line_); }

 private:
  using Clock = std::chrono::steady_clock;
  const char *entry_;
  Clock::time_point last_;
  char line_[1024] = {};
};
#else
class StageClock {
 public:
  explicit StageClock(const char *) {}
  void mark(const char *) {}
  void print() {}
};
#endif

}  // namespace gg::host
