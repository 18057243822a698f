// The equivalence test program: every vector path and thread count against
// the reference kernels, bit for bit.  With GAUSSGRID_TEST_EXPECT_PATH set
// (e.g. sse2 under an emulated CPU without AVX) it first checks that the
// run-time dispatch picked that path.
#include <gtest/gtest.h>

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

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
