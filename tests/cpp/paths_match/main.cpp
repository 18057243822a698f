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
#include <initializer_list>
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

// The unit each family takes on kinds of CPU, from the choice table: the
// row by vendor and family number, then the first unit of the family's
// order that the CPU has.
TEST(Dispatch, UnitIsChosenByKindOfCpu) {
  using gg::simd::Family;
  using gg::simd::Path;
  struct Case {
    const char *vendor;
    int family;
    std::initializer_list<Path> has;
    Path spread, interp, dense;
  };
  const std::initializer_list<Path> x86 = {Path::sse2, Path::avx2, Path::avx512};
  const Case cases[] = {
      {"AuthenticAMD", 0x1A, x86, Path::avx512, Path::avx512, Path::avx512},
      {"AuthenticAMD", 0x1A, {Path::sse2, Path::avx2}, Path::avx2, Path::avx2, Path::avx2},
      {"AuthenticAMD", 0x19, x86, Path::avx2, Path::avx2, Path::avx512},
      {"GenuineIntel", 6, x86, Path::avx2, Path::avx2, Path::avx512},
      {"GenuineIntel", 6, {Path::sse2}, Path::sse2, Path::sse2, Path::sse2},
      {"", 0, {Path::neon}, Path::neon, Path::neon, Path::neon},
      {"", 0, {}, Path::scalar, Path::scalar, Path::scalar},
  };
  for (const Case &c : cases) {
    gg::simd::Cpu cpu{c.vendor, c.family, {true}};
    for (Path p : c.has) cpu.has[static_cast<int>(p)] = true;
    SCOPED_TRACE(std::string(c.vendor) + " family " + std::to_string(c.family));
    EXPECT_EQ(gg::simd::preferredOn(cpu, Family::spread), c.spread);
    EXPECT_EQ(gg::simd::preferredOn(cpu, Family::interp), c.interp);
    EXPECT_EQ(gg::simd::preferredOn(cpu, Family::dense), c.dense);
  }
  // This CPU's own choice is its row's, and says why.
  for (gg::simd::Family f : kFamilies) {
    EXPECT_EQ(gg::simd::preferred(f), gg::simd::preferredOn(gg::simd::thisCpu(), f));
    EXPECT_NE(std::string(gg::simd::reason(f)), "");
  }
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
