// The interpolation kernels on every vector path and thread count against
// the reference kernels, bit for bit: a table of grids, point sets and grid
// values, each run at every half-width of its precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/gridding.h"
#include "forward/interp.h"
#include "paths.h"
#include "reference/reference.h"

namespace {

enum class Points { uniform, edges, periods, huge, clustered };
enum class Values { uniform, denormal, huge, nonfinite };

struct Case {
  const char *name;
  int N1, N2;  // grid of M = 2*N2 rows and N = 2*N1 columns
  int K;
  bool complex;
  Points points;
  Values values;
};

// Raw coordinates around a period of length n whose reductions land on or
// next to the ends of the period.
std::vector<double> edgeCoordinates(int n) {
  const double h = 0.5 * n;
  return {h, -h, std::nextafter(h, 0.0), std::nextafter(-h, -1e300), h - 1e-9, -h - 0.25,
          -h - 0.5 + 1e-12, 0.0, -0.0, 1.5 * n, -1.5 * n, 7.0 * n + h, h - 0.5, -h + 0.5,
          static_cast<double>(n), std::nextafter(h, 1e300), h - 1e-7, 0.25};
}

// Coordinates beyond 2^52 (exact integers, reduced by their exact residue).
double hugeCoordinate(std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(53, 1020);
  return std::ldexp(u(rng), e(rng));
}

// Raw coordinates of K points for a period n.
std::vector<double> coordinates(Points kind, int n, int K, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  const std::vector<double> edges = edgeCoordinates(n);
  const double centre = u(rng) * n;
  std::vector<double> x(K);
  for (int k = 0; k < K; ++k) switch (kind) {
      case Points::uniform: x[k] = u(rng) * n; break;
      case Points::edges:
        x[k] = k % 2 == 0 ? edges[(k / 2) % edges.size()] : u(rng) * n;
        break;
      case Points::periods: x[k] = u(rng) * n * 4096.0; break;
      case Points::huge:
        x[k] = k % 3 == 0 ? std::ldexp(1.0, 52) + (k % 7) - 3 : hugeCoordinate(rng);
        break;
      case Points::clustered: x[k] = centre + 1e-3 * u(rng); break;
    }
  return x;
}

double gridValue(Values kind, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 49);
  switch (kind) {
    case Values::uniform: return u(rng);
    case Values::denormal: {
      // Double subnormals, float subnormals, signed zeros, a few normals.
      const int p = pick(rng);
      if (p < 20) return u(rng) * 1e-310;
      if (p < 40) return u(rng) * 1e-40;
      if (p < 45) return p % 2 == 0 ? 0.0 : -0.0;
      return u(rng);
    }
    case Values::huge: {
      // Near the top of the double range and beyond the float range.
      const int p = pick(rng);
      if (p < 25) return u(rng) * 1e307;
      if (p < 45) return u(rng) * 1e39;
      return u(rng) * 3e38;
    }
    case Values::nonfinite: {
      const int p = pick(rng);
      if (p == 0) return std::numeric_limits<double>::quiet_NaN();
      if (p == 1) return std::numeric_limits<double>::infinity();
      if (p == 2) return -std::numeric_limits<double>::infinity();
      return u(rng);
    }
  }
  return 0.0;
}

using Kernel = bool (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const double *,
                        const double *, double, const double *, const double *, double *, double *);
using PathKernel = bool (*)(const gg::Geometry &, gg::ConstPlanes, gg::Planes,
                            const gg::KernelOptions &);

struct Precision {
  const char *name;
  bool single;
  int maxW;
  Kernel reference;
  PathKernel path;
};

const Precision kDouble{"double", false, ggpaths::kMaxDoubleHalfWidth, gg::ref::Vproj, gg::Vproj};
const Precision kSingle{"single", true, ggpaths::kMaxSingleHalfWidth, gg::ref::Vproj_single_precision,
                        gg::Vproj_single_precision};

// One case at half-width w: the reference's outputs, then every path's,
// compared bit for bit; one element past K guards against stray writes.
void checkCase(const Precision &prec, const Case &c, int w) {
  SCOPED_TRACE(std::string(prec.name) + " " + c.name + ", w " + std::to_string(w));
  std::mt19937_64 rng(std::hash<std::string>{}(c.name) + static_cast<unsigned>(w));
  const int M = 2 * c.N2, N = 2 * c.N1, K = c.K;
  std::vector<double> gRe(static_cast<std::size_t>(M) * N), gIm;
  for (double &g : gRe) g = gridValue(c.values, rng);
  if (c.complex) {
    gIm.resize(gRe.size());
    for (double &g : gIm) g = gridValue(c.values, rng);
  }
  const std::vector<double> x1 = coordinates(c.points, c.N1, K, rng);
  const std::vector<double> x2 = coordinates(c.points, c.N2, K, rng);
  std::vector<double> xr(K), xc(K);
  for (int k = 0; k < K; ++k) {
    xr[k] = gg::reduceForward(x2[k], c.N2, prec.single);
    xc[k] = gg::reduceForward(x1[k], c.N1, prec.single);
  }
  // The rate of the tolerance whose half-width is w.
  const double tau = gg::kernelParams(true, 10.0 * std::exp(-(w + 0.5) * 2.2214414690791831)).tau;
  const double *im = c.complex ? gIm.data() : nullptr;

  const double sentinel = -12345.0;
  std::vector<double> eRe(K + 1, sentinel), eIm(K + 1, sentinel);
  ASSERT_TRUE(prec.reference(M, N, w, K, xr.data(), xc.data(), tau, gRe.data(), im, eRe.data(),
                             eIm.data()));
  ggpaths::forEachPath([&](gg::simd::Path path) {
    std::vector<double> tRe(K + 1, sentinel), tIm(K + 1, sentinel);
    ASSERT_TRUE(prec.path({M, N, w, K, xc.data(), xr.data(), tau}, {gRe.data(), im},
                          {tRe.data(), tIm.data()}, {path}));
    EXPECT_SAME_BITS(eRe, tRe);
    EXPECT_SAME_BITS(eIm, tIm);
  });
}

// Grids from 1 x 1 to non-square odd sizes, every point set and value kind,
// sizes and K off every vector width and block size.
const Case kCases[] = {
    {"1x1 real", 1, 1, 37, false, Points::uniform, Values::uniform},
    {"1x1 complex edges", 1, 1, 41, true, Points::edges, Values::uniform},
    {"3x5 complex periods", 3, 5, 67, true, Points::periods, Values::uniform},
    {"5x3 real huge coordinates", 5, 3, 45, false, Points::huge, Values::uniform},
    {"7x2 complex clustered denormal", 7, 2, 129, true, Points::clustered, Values::denormal},
    {"2x9 complex huge values", 2, 9, 71, true, Points::uniform, Values::huge},
    {"11x13 real edges nonfinite", 11, 13, 93, false, Points::edges, Values::nonfinite},
    {"13x11 complex nonfinite", 13, 11, 150, true, Points::uniform, Values::nonfinite},
    {"17x6 complex periods denormal", 17, 6, 77, true, Points::periods, Values::denormal},
    {"32x32 complex", 32, 32, 1001, true, Points::uniform, Values::uniform},
    {"33x31 real clustered huge values", 33, 31, 517, false, Points::clustered, Values::huge},
    {"40x25 complex edges denormal", 40, 25, 203, true, Points::edges, Values::denormal},
    {"9x40 complex huge coordinates", 9, 40, 99, true, Points::huge, Values::uniform},
};

void checkTable(const Precision &prec) {
  const bool quick = ggpaths::quick();
  for (const Case &c0 : kCases) {
    Case c = c0;
    if (quick) c.K = std::min(c.K, 23);
    for (int w = 0; w <= prec.maxW; ++w) {
      if (quick && w != 0 && w != 1 && w != 4 && w != prec.maxW) continue;
      checkCase(prec, c, w);
    }
  }
}

TEST(InterpPaths, DoubleMatchesReference) { checkTable(kDouble); }
TEST(InterpPaths, SingleMatchesReference) { checkTable(kSingle); }

// K from 0 through the block and chunk boundaries of every path and thread
// count, then large calls: many points, and a grid of several megabytes.
TEST(InterpPaths, PointCountsAndLargeCalls) {
  for (const Precision *prec : {&kDouble, &kSingle})
    for (int K : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 129, 257}) {
      const Case c{"counts", 24, 19, K, true, Points::uniform, Values::uniform};
      checkCase(*prec, c, 3);
    }
  if (ggpaths::quick()) return;
  const Case large[] = {{"many points", 24, 19, 100000, true, Points::uniform, Values::uniform},
                        {"large grid", 300, 257, 3000, true, Points::uniform, Values::uniform}};
  for (const Precision *prec : {&kDouble, &kSingle})
    for (const Case &c : large) checkCase(*prec, c, prec->maxW);
}

// The single-precision kernel writes its outputs only after reading every
// input, so they may share memory with the coordinates or the grid.
TEST(InterpPaths, SingleOutputsMayAliasInputs) {
  const int N1 = 6, N2 = 5, M = 2 * N2, N = 2 * N1, K = 50, w = 4;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  std::vector<double> gRe(M * N), gIm(M * N), xr(K), xc(K);
  for (double &g : gRe) g = u(rng);
  for (double &g : gIm) g = u(rng);
  for (int k = 0; k < K; ++k) {
    xr[k] = gg::reduceForward(u(rng) * N2, N2, true);
    xc[k] = gg::reduceForward(u(rng) * N1, N1, true);
  }
  const double tau = gg::kernelParams(true, 1e-5).tau;
  std::vector<double> eRe(K), eIm(K);
  ASSERT_TRUE(gg::ref::Vproj_single_precision(M, N, w, K, xr.data(), xc.data(), tau, gRe.data(),
                                              gIm.data(), eRe.data(), eIm.data()));
  ggpaths::forEachPath([&](gg::simd::Path path) {
    std::vector<double> r = xr, c = xc;
    ASSERT_TRUE(gg::Vproj_single_precision({M, N, w, K, c.data(), r.data(), tau},
                                           {gRe.data(), gIm.data()}, {r.data(), c.data()},
                                           {path}));
    EXPECT_SAME_BITS(eRe, r);
    EXPECT_SAME_BITS(eIm, c);
    std::vector<double> gr = gRe, gi = gIm;
    ASSERT_TRUE(gg::Vproj_single_precision({M, N, w, K, xc.data(), xr.data(), tau},
                                           {gr.data(), gi.data()}, {gr.data(), gi.data()},
                                           {path}));
    EXPECT_SAME_BITS(eRe, std::vector<double>(gr.begin(), gr.begin() + K));
    EXPECT_SAME_BITS(eIm, std::vector<double>(gi.begin(), gi.begin() + K));
  });
}

}  // namespace
