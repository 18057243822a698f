// The equivalence test program: every vector path and thread count against
// the reference kernels, bit for bit.  With GAUSSGRID_TEST_EXPECT_PATH set
// (e.g. sse2 under an emulated CPU without AVX) it first checks that the
// run-time dispatch picked that path.  GAUSSGRID_TEST_ROUNDING (upward,
// downward, towardzero or nearest) sets the rounding mode every comparison
// runs under: kernels and reference must agree in the caller's mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/simd.h"

TEST(Dispatch, PicksTheExpectedPath) {
  const char *expected = std::getenv("GAUSSGRID_TEST_EXPECT_PATH");
  if (expected == nullptr) GTEST_SKIP() << "GAUSSGRID_TEST_EXPECT_PATH not set";
  EXPECT_EQ(std::string(gg::simd::name(gg::simd::active())), expected);
}

TEST(Dispatch, OverrideIsCappedAtWhatTheCpuHas) {
  using gg::simd::Path;
  const Path best = gg::simd::supported(Path::avx2) ? Path::avx2 : Path::sse2;
  EXPECT_EQ(gg::simd::choose(nullptr), best);
  EXPECT_EQ(gg::simd::choose("bogus"), best);
  EXPECT_EQ(gg::simd::choose("scalar"), Path::scalar);
  EXPECT_EQ(gg::simd::choose("sse2"), Path::sse2);
  EXPECT_EQ(gg::simd::choose("avx2"), best);
}

// The rounding mode GAUSSGRID_TEST_ROUNDING names; -1 for an unknown name.
int roundingMode(const char *name) {
  if (name == nullptr || std::string(name) == "nearest") return FE_TONEAREST;
  if (std::string(name) == "upward") return FE_UPWARD;
  if (std::string(name) == "downward") return FE_DOWNWARD;
  if (std::string(name) == "towardzero") return FE_TOWARDZERO;
  return -1;
}

TEST(Rounding, RunsInTheRequestedMode) {
  EXPECT_EQ(std::fegetround(), roundingMode(std::getenv("GAUSSGRID_TEST_ROUNDING")));
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int mode = roundingMode(std::getenv("GAUSSGRID_TEST_ROUNDING"));
  if (mode < 0 || std::fesetround(mode) != 0) {
    std::fprintf(stderr, "GAUSSGRID_TEST_ROUNDING: not a rounding mode\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
