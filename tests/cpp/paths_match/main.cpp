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
#include "paths.h"

constexpr gg::simd::Family kFamilies[] = {gg::simd::Family::spread, gg::simd::Family::interp,
                                           gg::simd::Family::dense};

TEST(Dispatch, PicksTheExpectedPath) {
  const char *expected = std::getenv("GAUSSGRID_TEST_EXPECT_PATH");
  if (expected == nullptr) GTEST_SKIP() << "GAUSSGRID_TEST_EXPECT_PATH not set";
  for (gg::simd::Family f : kFamilies)
    EXPECT_EQ(std::string(gg::simd::name(gg::simd::active(f))), expected);
}

TEST(Dispatch, ForcedPathIsTakenOnlyWhereTheCpuHasIt) {
  using gg::simd::Path;
  for (gg::simd::Family f : kFamilies) {
    const Path fallback = gg::simd::preferred(f);
    EXPECT_TRUE(gg::simd::supported(fallback));
#if defined(__x86_64__) || defined(__aarch64__)
    EXPECT_NE(fallback, Path::scalar);
#endif
    EXPECT_EQ(gg::simd::choose(nullptr, f), fallback);
    EXPECT_EQ(gg::simd::choose("", f), fallback);
    EXPECT_EQ(gg::simd::choose("bogus", f), fallback);
    for (Path p : gg::simd::kAllPaths)
      EXPECT_EQ(gg::simd::choose(gg::simd::name(p), f), gg::simd::supported(p) ? p : fallback)
          << gg::simd::name(p);
  }
  EXPECT_TRUE(gg::simd::supported(Path::scalar));
#if defined(__x86_64__)
  EXPECT_TRUE(gg::simd::supported(Path::sse2));
  EXPECT_FALSE(gg::simd::supported(Path::neon));
#elif defined(__aarch64__)
  EXPECT_TRUE(gg::simd::supported(Path::neon));
  EXPECT_FALSE(gg::simd::supported(Path::sse2));
#endif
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
  std::printf("vector paths under test:");
  for (gg::simd::Path p : ggpaths::fastPaths()) std::printf(" %s", gg::simd::name(p));
  std::printf("\n");
  const int mode = roundingMode(std::getenv("GAUSSGRID_TEST_ROUNDING"));
  if (mode < 0 || std::fesetround(mode) != 0) {
    std::fprintf(stderr, "GAUSSGRID_TEST_ROUNDING: not a rounding mode\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
