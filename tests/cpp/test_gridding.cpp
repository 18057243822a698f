// The pieces both transforms share: kernel parameters and the reduction of
// coordinates into one period.
#include <gtest/gtest.h>

#include <cmath>

#include "common/gridding.h"

namespace {

TEST(Gridding, KernelParameters) {
  struct Row { bool hasTol; double tol, tau; int w; bool single; };
  const Row rows[] = {{false, 0, 0.179, 12, false}, {true, 1e-9, 0.214, 10, false},
                      {true, 1e-8, 0.238, 9, false}, {true, 1e-7, 0.268, 8, true},
                      {true, 1e-5, 0.357, 6, true},  {true, 1e-2, 0.714, 3, true},
                      {true, 2.0, 3.07, 0, true}};
  for (const Row &r : rows) {
    const gg::KernelParams p = gg::kernelParams(r.hasTol, r.tol);
    EXPECT_NEAR(p.tau, r.tau, 5e-3) << r.tol;
    EXPECT_EQ(p.w, r.w) << r.tol;
    EXPECT_EQ(p.single, r.single) << r.tol;
  }
  EXPECT_EQ(gg::kernelParams(false, 0).tau, 9.86960440108936 / (std::log(1e-12) * -2.0));
}

TEST(Gridding, AdjointReductionEnds) {
  // x = n/2 gives -n/2 and x = -n/2 gives +n/2, as the rounding chooses.
  struct Row { double x; int n; double expect; };
  const Row rows[] = {{8, 16, -8}, {-8, 16, 8}, {24, 16, -8}, {-24, 16, 8}, {3.25, 16, 3.25},
                      {17.5, 16, 1.5}, {-0.0, 5, 0.0}, {2.5, 5, -2.5},
                      // at and beyond 2^52: the exact residue
                      {std::ldexp(1.0, 60), 12, 4}, {-std::ldexp(1.0, 60), 12, -4},
                      {std::ldexp(1.0, 53) + 6, 12, 2}, {1e300, 7, 1.0 /* 1e300 mod 7 */}};
  for (const Row &r : rows) EXPECT_EQ(gg::reduceAdjoint(r.x, r.n), r.expect) << r.x << " " << r.n;
}

TEST(Gridding, ForwardReductionStaysBelowTheTop) {
  struct Row { double x; int n; bool single; double expect; };
  const Row rows[] = {{8, 16, false, -8}, {-8, 16, false, -8}, {4, 16, false, 4},
                      // far negative odd multiples of half a period: bias lost in rounding
                      {-(2.0 * 16384 + 1) * 8, 16, false, -8}, {-(2.0 * 1e6 + 1) * 5, 10, false, -5},
                      // float of the reduced coordinate is n/2 on the single path
                      {5 - 1e-8, 10, false, 5 - 1e-8}, {5 - 1e-8, 10, true, 5 - 1e-8 - 10},
                      {std::ldexp(1.0, 60), 12, false, 4}, {std::ldexp(1.0, 53) + 6, 12, false, 2}};
  for (const Row &r : rows) {
    const double got = gg::reduceForward(r.x, r.n, r.single);
    EXPECT_EQ(got, r.expect) << r.x << " " << r.n;
    EXPECT_LT(got, 0.5 * r.n);
    if (r.single) {
      EXPECT_LT(static_cast<float>(got), static_cast<float>(0.5 * r.n));
    }
  }
}

TEST(Gridding, ReductionKeepsWindowsInsideForAnyFiniteCoordinate) {
  // A sweep of magnitudes around every power of two up to the double range.
  for (int n : {1, 2, 7, 16, 1000, 16777215}) {
    for (int e = 0; e < 1024; e += 3) {
      for (double s : {-1.0, 1.0}) {
        const double x = s * std::ldexp(1.0 + 0.3 * (e % 5), e);
        const double ra = gg::reduceAdjoint(x, n), rf = gg::reduceForward(x, n, true);
        EXPECT_LE(std::fabs(std::trunc(ra + ra)), n) << x << " " << n;
        EXPECT_GE(std::trunc(rf + rf), -n) << x << " " << n;
        EXPECT_LE(std::trunc(rf + rf), n - 1) << x << " " << n;
      }
    }
  }
}

}  // namespace
