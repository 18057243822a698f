// Spreading kernels: every fast path and thread count against the reference
// kernels, bit for bit, over half-widths, grid shapes, sample positions
// (period edges, huge coordinates, clusters) and sample values (denormal,
// huge, signed zeros, infinities, NaN).
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "paths.h"
#include "reference/reference.h"

namespace {

// Kernel parameters for half-width w: the tolerance in the middle of the
// range that gives w.
gg::KernelParams paramsFor(int w) {
  const double le = -(w + 0.5) * gg::kPi / std::sqrt(2.0);
  return gg::kernelParams(true, 10.0 * std::exp(le));
}

enum class Where { uniform, edges, huge, cluster, mixed };
enum class Values { plain, extreme, special };

struct Inputs {
  std::vector<double> xr, xc, re, im;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// One reduced coordinate of period n, as the adjoint entry forms them.
double coordinate(Where where, int n, std::mt19937_64 &g) {
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  const double half = 0.5 * n;
  switch (where) {
    case Where::uniform: return gg::reduceAdjoint(u(g) * 6.0 * n, n);
    case Where::edges: {
      // The ends of the period, one step inside and outside them, the
      // middle, and positions whose double is a whole or half cell.
      const double at[] = {half, -half, std::nextafter(half, 0.0), std::nextafter(-half, 0.0),
                           std::nextafter(half, kInf), std::nextafter(-half, -kInf), 0.0, -0.0,
                           0.25, -0.25, 0.5, -0.5, 1e-300, -1e-300, half - 0.25, 0.25 - half};
      return at[g() % (sizeof at / sizeof at[0])];
    }
    case Where::huge: {
      // Raw coordinates over many periods and beyond 2^52.
      const double raw[] = {std::ldexp(1.0, 52) + static_cast<double>(g() % 1000),
                            -std::ldexp(1.0, 53) - 2.0 * static_cast<double>(g() % 1000),
                            std::ldexp(static_cast<double>(g() % 100000 + 1), 60), -1e300,
                            1e17 + static_cast<double>(g() % 64) * 16.0,
                            (u(g) + 1e6 * static_cast<double>(g() % 7)) * n,
                            (std::ldexp(1.0, 51) + static_cast<double>(g() % 1000)) * n + 0.5 * n};
      return gg::reduceAdjoint(raw[g() % (sizeof raw / sizeof raw[0])], n);
    }
    case Where::cluster: {
      // Four centres, each sample on its centre or a hair away from it.
      const double centre = (static_cast<double>(g() % 4) - 1.5) * 0.2 * n;
      return g() % 2 ? centre : centre + 1e-9 * u(g);
    }
    case Where::mixed: break;
  }
  const Where kinds[] = {Where::uniform, Where::edges, Where::huge, Where::cluster};
  return coordinate(kinds[g() % 4], n, g);
}

double value(Values kind, std::mt19937_64 &g) {
  std::normal_distribution<double> nd(0.0, 1.0);
  const double plain = nd(g);
  if (kind == Values::plain || g() % 8 != 0) return plain;
  if (kind == Values::extreme) {
    const double at[] = {-0.0, 0.0, 4.9e-324, -2.2e-310, 1e-40, -1.2e-38, 1e308, -1.7e308,
                         3.5e38, -1e39, 1e-300, 6e37 * plain};
    return at[g() % (sizeof at / sizeof at[0])];
  }
  const double at[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), -0.0};
  return at[g() % 4];
}

Inputs makeInputs(int K, int N1, int N2, Where where, Values values, bool complex,
                  std::uint64_t seed) {
  std::mt19937_64 g(seed);
  Inputs in;
  for (int k = 0; k < K; ++k) {
    in.xr.push_back(coordinate(where, N2, g));
    in.xc.push_back(coordinate(where, N1, g));
    in.re.push_back(value(values, g));
    if (complex) in.im.push_back(value(values, g));
  }
  return in;
}

// Compares every fast path and thread count with the reference on one input.
void expectPathsMatch(bool single, int N1, int N2, int w, double tau, const Inputs &in) {
  const int M = 2 * N2, N = 2 * N1, K = static_cast<int>(in.xr.size());
  const double *dIm = in.im.empty() ? nullptr : in.im.data();
  const std::size_t size = static_cast<std::size_t>(M) * N;
  std::vector<double> refRe(size), refIm(size);
  const bool refOk =
      single ? gg::ref::Uproj_single_prec(M, N, w, K, in.xr.data(), in.xc.data(), tau,
                                          in.re.data(), dIm, refRe.data(), refIm.data())
             : gg::ref::Uproj(M, N, w, K, in.xr.data(), in.xc.data(), tau, in.re.data(), dIm,
                              refRe.data(), refIm.data());
  ASSERT_TRUE(refOk);
  const gg::Geometry g{M, N, w, K, in.xc.data(), in.xr.data(), tau};
  ggpaths::forEachPath([&](gg::simd::Path path) {
    // Filled with a pattern that no output element should keep.
    std::vector<double> re(size, -7.25), im(size, -7.25);
    const bool ok =
        single ? gg::Uproj_single_prec(g, {in.re.data(), dIm}, {re.data(), im.data()}, {path})
               : gg::Uproj(g, {in.re.data(), dIm}, {re.data(), im.data()}, {path});
    ASSERT_TRUE(ok);
    EXPECT_SAME_BITS(refRe, re);
    EXPECT_SAME_BITS(refIm, im);
  });
}

struct Case {
  const char *name;
  int N1, N2, K;
  Where where;
  Values values;
  bool complex;
};

std::string describe(const Case &c, bool single, int w) {
  return std::string(c.name) + (single ? ", single" : ", double") + ", w " + std::to_string(w) +
         ", " + std::to_string(c.N2) + " x " + std::to_string(c.N1) + ", K " +
         std::to_string(c.K) + (c.complex ? ", complex" : ", real");
}

// Every half-width of each precision on grids narrower than the window
// (several folds onto one line), on an odd non-square grid, and on a grid
// wide enough for several bands of columns even on one thread.
TEST(SpreadPaths, EveryHalfWidth) {
  ASSERT_EQ(gg::kernelParams(true, 1e-20).w, ggpaths::kMaxDoubleHalfWidth);
  ASSERT_EQ(gg::kernelParams(true, 1e-7).w, ggpaths::kMaxSingleHalfWidth);
  ASSERT_FALSE(gg::kernelParams(true, 0.99e-7).single);
  const bool quick = ggpaths::quick();
  const int K = quick ? 61 : 997;
  std::vector<Case> cases = {
      {"mixed positions", 13, 7, K, Where::mixed, Values::plain, true},
      {"mixed positions", 13, 7, K, Where::mixed, Values::plain, false},
      {"one cell", 1, 1, K / 4, Where::mixed, Values::plain, true},
      {"narrow", 1, 3, K / 4, Where::edges, Values::plain, true},
      {"narrow", 5, 2, K / 4, Where::uniform, Values::plain, false},
  };
  if (!quick) cases.push_back({"wide grid", 600, 301, K / 3, Where::mixed, Values::plain, true});
  for (bool single : {false, true})
    for (int w = 0; w <= (single ? ggpaths::kMaxSingleHalfWidth : ggpaths::kMaxDoubleHalfWidth);
         ++w) {
      const gg::KernelParams kp = paramsFor(w);
      ASSERT_EQ(kp.w, w);
      for (const Case &c : cases) {
        SCOPED_TRACE(describe(c, single, w));
        const Inputs in = makeInputs(c.K, c.N1, c.N2, c.where, c.values, c.complex,
                                     1000u * w + c.N1 * 31u + c.N2 + (single ? 7u : 0u));
        expectPathsMatch(single, c.N1, c.N2, w, kp.tau, in);
      }
    }
}

// Positions, values, shapes and counts at the default half-width of each
// precision (w = 12 for double, w = 6 at tol 1e-5 for single).
TEST(SpreadPaths, Cases) {
  const bool quick = ggpaths::quick();
  std::vector<Case> cases = {
      {"no samples", 4, 3, 0, Where::uniform, Values::plain, true},
      {"one sample", 3, 5, 1, Where::edges, Values::plain, true},
      {"period edges", 9, 6, quick ? 40 : 301, Where::edges, Values::plain, true},
      {"huge coordinates", 8, 11, quick ? 40 : 301, Where::huge, Values::plain, true},
      {"clustered", 16, 16, quick ? 200 : 3001, Where::cluster, Values::plain, true},
      {"denormal and huge values", 17, 10, quick ? 40 : 517, Where::mixed, Values::extreme, true},
      {"denormal and huge real values", 6, 9, quick ? 40 : 517, Where::uniform, Values::extreme,
       false},
      {"infinities and NaN", 40, 33, quick ? 20 : 53, Where::uniform, Values::special, true},
      {"infinities and NaN, real", 21, 40, quick ? 20 : 53, Where::mixed, Values::special,
       false},
      {"one cell", 1, 1, quick ? 9 : 77, Where::mixed, Values::plain, true},
      {"odd non-square", 31, 9, quick ? 50 : 1001, Where::mixed, Values::plain, true},
  };
  if (!quick) {
    cases.push_back({"many samples", 64, 48, 100000, Where::uniform, Values::plain, true});
    // More samples than one chunk holds: several rounds of splitting into
    // bands, a different number of them for each thread count.
    cases.push_back({"several chunks", 32, 24, 280000, Where::uniform, Values::plain, true});
    // Wide enough for several bands of columns even on one thread.
    cases.push_back({"wide grid", 600, 301, 20011, Where::mixed, Values::plain, true});
    cases.push_back({"wide grid, real", 600, 301, 20011, Where::uniform, Values::plain, false});
  }
  for (bool single : {false, true}) {
    const gg::KernelParams kp = single ? gg::kernelParams(true, 1e-5) : gg::kernelParams(false, 0);
    ASSERT_EQ(kp.single, single);
    for (const Case &c : cases) {
      SCOPED_TRACE(describe(c, single, kp.w));
      const Inputs in = makeInputs(c.K, c.N1, c.N2, c.where, c.values, c.complex,
                                   77u * c.K + c.N1 * 31u + c.N2 + (single ? 5u : 0u));
      expectPathsMatch(single, c.N1, c.N2, kp.w, kp.tau, in);
    }
  }
}

}  // namespace
