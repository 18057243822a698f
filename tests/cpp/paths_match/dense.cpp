// The dense kernels on every vector path and thread count against the
// reference kernels, bit for bit, on random data: shapes around and beyond
// every tile and vector width, values spread over many binades (so that any
// change of order or grouping of the sums shows), and in every input signed
// zeros, infinities, NaNs of both signs and with payloads, denormals and
// values whose products underflow or overflow.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "dense/dense_kernels.h"
#include "paths.h"
#include "reference/reference.h"

namespace {

using gg::simd::Path;

// Random doubles: mostly finite over 2^-24 .. 2^24 with both signs; with
// probability `special` an edge value.
class Values {
 public:
  explicit Values(std::uint64_t seed) : rng_(seed) {}

  double next(double special) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (u(rng_) < special) return edge();
    std::uniform_int_distribution<int> e(-24, 24);
    const double v = std::ldexp(u(rng_) + 0.5, e(rng_));
    return u(rng_) < 0.5 ? -v : v;
  }

  std::vector<double> fill(std::size_t n, double special) {
    std::vector<double> v(n);
    for (double &x : v) x = next(special);
    return v;
  }

  std::uint64_t raw() { return rng_(); }

 private:
  double edge() {
    static const double table[] = {
        0.0,
        -0.0,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        ggbits::fromBits(std::uint64_t(0x7ff80000deadbeef)),  // payload
        ggbits::fromBits(std::uint64_t(0xfff4000000000001)),  // signalling
        std::numeric_limits<double>::denorm_min(),
        -3 * std::numeric_limits<double>::denorm_min(),
        std::ldexp(1.0, -1030),   // denormal
        -std::ldexp(1.5, -520),   // products underflow to denormals
        std::ldexp(1.25, -540),
        1e300,                     // products overflow
        -1e200,
        1.0,
        -1.0,
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(table) - 1);
    return table[pick(rng_)];
  }

  std::mt19937_64 rng_;
};

// A value no kernel writes: outputs start with it to show unwritten
// elements (it is not a NaN).
const double kUnwritten = ggbits::fromBits(std::uint64_t(0x7fe0dead0000beefULL));

std::string shape(std::initializer_list<std::int32_t> dims) {
  std::string s;
  for (std::int32_t d : dims) s += (s.empty() ? "" : " x ") + std::to_string(d);
  return s;
}

// ---- TruncatedProduct

void checkTruncated(Values &gen, std::int32_t mA, std::int32_t mB, std::int32_t L, double special) {
  SCOPED_TRACE("TruncatedProduct " + shape({mA, mB, L}) + " special " + std::to_string(special));
  const std::vector<double> A = gen.fill(std::size_t(mA) * mB, special);
  const std::vector<double> B = gen.fill(std::size_t(mB) * (L > 0 ? L : 0), special);
  const std::size_t nC = std::size_t(mA) * (L > 0 ? L : 0);
  std::vector<double> want(nC, kUnwritten);
  gg::ref::TruncatedProduct(mA, mB, L, A.data(), B.data(), want.data());
  ggpaths::forEachPath([&](Path path) {
    std::vector<double> got(nC, kUnwritten);
    gg::TruncatedProductCall call;
    call.mA = mA, call.mB = mB, call.L = L, call.A = A.data(), call.B = B.data();
    call.C = got.data();
    gg::TruncatedProduct(call, {path});
    EXPECT_SAME_BITS(want, got);
  });
}

TEST(DenseTruncatedProduct, MatchesReferenceOnSmallShapes) {
  Values gen(1);
  // Every row count up to one past the tallest tile (24 rows) against
  // every column count through two of the widest (8 columns), each with two
  // inner lengths that run through 0 .. 17.
  const std::int32_t step = ggpaths::quick() ? 4 : 1;
  for (std::int32_t mA = 0; mA <= 25; mA += step)
    for (std::int32_t L = 0; L <= 17; L += step)
      for (std::int32_t mB : {(mA + L) % 18, (5 * mA + 3 * L + 7) % 18})
        checkTruncated(gen, mA, mB, L, (mA + mB + L) % 3 == 2 ? 0.5 : 0.05);
}

TEST(DenseTruncatedProduct, MatchesReferenceOnLargeShapes) {
  Values gen(2);
  // Several j panels, row blocks and column blocks, ragged edges.
  struct Case {
    std::int32_t mA, mB, L;
    double special;
  };
  const std::vector<Case> cases =
      ggpaths::quick() ? std::vector<Case>{{37, 300, 11, 0.01}, {3, 2, 2051, 0.1}}
                       : std::vector<Case>{{403, 531, 29, 0.0},  {403, 531, 29, 0.002},
                                           {131, 77, 257, 0.05}, {9, 600, 61, 0.01},
                                           {3, 5, 4101, 0.1},    {1000, 64, 64, 0.001}};
  for (const Case &c : cases) checkTruncated(gen, c.mA, c.mB, c.L, c.special);
}

// ---- PairedProducts

struct Paired {
  std::int32_t mA, mB, mP, L;
  bool complexC, withY;
  double special;
};

void checkPaired(Values &gen, const Paired &c) {
  SCOPED_TRACE("PairedProducts " + shape({c.mA, c.mB, c.mP, c.L}) +
               (c.complexC ? " complex c" : " real c") + (c.withY ? ", X and Y" : ", X only") +
               " special " + std::to_string(c.special));
  const std::size_t cols = c.L > 0 ? c.L : 0;
  const std::vector<double> A = gen.fill(std::size_t(c.mA) * c.mP, c.special);
  const std::vector<double> B = gen.fill(std::size_t(c.mB) * c.mP, c.special);
  const std::vector<double> P = gen.fill(std::size_t(c.mP) * cols, c.special);
  const std::vector<double> w = gen.fill(cols, c.special);
  const std::vector<double> cRe = gen.fill(cols, c.special);
  const std::vector<double> cIm = gen.fill(cols, c.special);
  const double *im = c.complexC ? cIm.data() : nullptr;
  std::vector<double> wantX(std::size_t(c.mA) * cols, kUnwritten);
  std::vector<double> wantRe(std::size_t(c.mB) * cols, kUnwritten), wantIm = wantRe;
  gg::ref::PairedProducts(c.mA, c.mB, c.mP, c.L, A.data(), B.data(), P.data(), w.data(),
                          cRe.data(), im, wantX.data(), c.withY ? wantRe.data() : nullptr,
                          c.withY ? wantIm.data() : nullptr);
  ggpaths::forEachPath([&](Path path) {
    std::vector<double> X(wantX.size(), kUnwritten);
    std::vector<double> re(wantRe.size(), kUnwritten), imag = re;
    gg::PairedProductsCall call;
    call.mA = c.mA, call.mB = c.mB, call.mP = c.mP, call.L = c.L;
    call.A = A.data(), call.B = B.data(), call.P = P.data(), call.w = w.data();
    call.cRe = cRe.data(), call.cIm = im, call.X = X.data();
    call.Yre = c.withY ? re.data() : nullptr, call.Yim = c.withY ? imag.data() : nullptr;
    gg::PairedProducts(call, {path});
    EXPECT_SAME_BITS(wantX, X);
    EXPECT_SAME_BITS(wantRe, re);
    EXPECT_SAME_BITS(wantIm, imag);
  });
}

TEST(DensePairedProducts, MatchesReferenceOnSmallShapes) {
  Values gen(3);
  // mA and mB take every value 0 .. 25 (one past the tallest tile), mP
  // every value 0 .. 17, against varied partners; L covers one to five
  // columns (odd and even pairing) and a few more, past two of the widest
  // scaled tiles (6 columns).
  const std::int32_t Ls[] = {0, 1, 2, 3, 4, 5, 6, 9, 13};
  const std::int32_t shapes = ggpaths::quick() ? 6 : 26;
  for (std::int32_t L : Ls)
    for (int variant = 0; variant < 4; ++variant)
      for (std::int32_t s = 0; s < shapes; ++s) {
        const std::int32_t mA = (s * 7 + variant) % 26, mB = (s * 5 + 3 * variant + L) % 26;
        const std::int32_t mP = (s + 2 * variant + L) % 18;
        // Every third case is mostly edge values, so that NaNs meet NaNs.
        const double special = s % 3 == 2 ? 0.5 : 0.05;
        checkPaired(gen, {mA, mB, mP, L, (variant & 1) != 0, (variant & 2) != 0, special});
      }
}

TEST(DensePairedProducts, MatchesReferenceOnLargeShapes) {
  Values gen(4);
  const std::vector<Paired> cases =
      ggpaths::quick()
          ? std::vector<Paired>{{21, 13, 270, 5, true, true, 0.01}, {2, 3, 4, 2051, false, true, 0.1}}
          : std::vector<Paired>{{301, 203, 529, 8, true, true, 0.0},
                                {301, 203, 529, 7, true, true, 0.003},
                                {97, 131, 260, 33, false, true, 0.02},
                                {517, 5, 71, 2, true, false, 0.01},
                                {3, 4, 9, 4099, true, true, 0.1}};
  for (const Paired &c : cases) checkPaired(gen, c);
}

// ---- LegendreTable

void checkLegendre(Values &gen, std::int32_t m, std::int32_t L) {
  SCOPED_TRACE("LegendreTable " + shape({m, L}));
  // Points inside and outside [-1, 1], the ends, zeros of both signs, and
  // the edge values.
  static const double fixed[] = {1.0, -1.0, 0.0, -0.0, 0.5, -0.5, 1.0000000000000002,
                                 -1.5, 3.0, -1e10, 1e200};
  std::vector<double> x(m);
  for (std::int32_t k = 0; k < m; ++k) {
    const std::uint64_t r = gen.raw() % 4;
    if (r == 0)
      x[k] = fixed[gen.raw() % std::size(fixed)];
    else if (r == 1)
      x[k] = gen.next(0.3);
    else
      x[k] = std::ldexp(static_cast<double>(gen.raw() >> 11), -53) * 2.0 - 1.0;
  }
  std::vector<double> want(std::size_t(m) * (L > 0 ? L : 0), kUnwritten);
  gg::ref::LegendreTable(m, L, x.data(), want.data());
  ggpaths::forEachPath([&](Path path) {
    std::vector<double> got(want.size(), kUnwritten);
    gg::LegendreTable({m, L, x.data(), got.data()}, {path});
    EXPECT_SAME_BITS(want, got);
  });
}

TEST(DenseLegendreTable, MatchesReference) {
  Values gen(5);
  const std::int32_t Ls[] = {0, 1, 2, 3, 4, 5, 17, 300};
  const std::int32_t mMax = ggpaths::quick() ? 20 : 40;
  for (std::int32_t L : Ls)
    for (std::int32_t m = 0; m <= mMax; ++m) checkLegendre(gen, m, L);
  checkLegendre(gen, ggpaths::quick() ? 100 : 1237, 300);
  if (ggpaths::quick()) return;
  checkLegendre(gen, 3001, 57);
  // Large enough (over 8 MiB) to be written with non-temporal stores.
  checkLegendre(gen, 2999, 361);
}

}  // namespace
