// What the equivalence tests share: the vector paths this CPU runs, the
// thread counts this build offers, bitwise comparison of double arrays, and
// the quick mode used under CPU emulation.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bits.h"
#include "common/simd.h"
#include "common/threads.h"

namespace ggpaths {

// Every path the CPU supports, scalar (the reference itself) excluded.
inline std::vector<gg::simd::Path> fastPaths() {
  std::vector<gg::simd::Path> paths;
  for (gg::simd::Path p : gg::simd::kAllPaths)
    if (p != gg::simd::Path::scalar && gg::simd::supported(p)) paths.push_back(p);
  return paths;
}

// The widest half-widths an accepted tol gives: w = 21 on the double path
// (tol = 1e-20, the smallest accepted), w = 8 on the single path (tol 1e-7).
constexpr int kMaxDoubleHalfWidth = 21;
constexpr int kMaxSingleHalfWidth = 8;

// Thread counts to try: 1, 2 and 7 in a threaded build, 1 otherwise.
inline std::vector<int> threadCounts() {
#if defined(GAUSSGRID_THREADS)
  return {1, 2, 7};
#else
  return {1};
#endif
}

// Under emulation the tables are cut down (GAUSSGRID_TEST_QUICK=1).
inline bool quick() {
  const char *q = std::getenv("GAUSSGRID_TEST_QUICK");
  return q != nullptr && std::string(q) == "1";
}

// Runs body(path) for every fast path and thread count, with a trace naming
// both; the thread count is reset afterwards.
template <typename Body>
void forEachPath(Body body) {
  for (gg::simd::Path p : fastPaths())
    for (int n : threadCounts()) {
      SCOPED_TRACE(std::string("path ") + gg::simd::name(p) + ", threads " + std::to_string(n));
      gg::threads::setCount(n);
      body(p);
      gg::threads::setCount(0);
    }
}

// Index of the first element whose bits differ, or -1.  Two NaNs count as
// the same: where two different NaNs meet in an addition or multiplication,
// the one passed on depends on the operand order, which the compiler is
// free to choose for the reference kernels' commutative operations (gcc
// and clang, or the sanitized build, choose differently).
inline long firstDifference(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (ggbits::bitsOf(a[k]) != ggbits::bitsOf(b[k]) &&
        !(std::isnan(a[k]) && std::isnan(b[k])))
      return static_cast<long>(k);
  return -1;
}

#define EXPECT_SAME_BITS(expected, actual)                                               \
  do {                                                                                   \
    const long at_ = ::ggpaths::firstDifference((expected), (actual));                   \
    EXPECT_EQ(at_, -1) << "first difference at element " << at_ << ": expected "       \
                       << (at_ >= 0 && static_cast<std::size_t>(at_) < (expected).size() \
                               ? (expected)[at_] : 0.0)                                  \
                       << ", got "                                                       \
                       << (at_ >= 0 && static_cast<std::size_t>(at_) < (actual).size()   \
                               ? (actual)[at_] : 0.0);                                   \
  } while (0)

}  // namespace ggpaths
