// The precision contract of both transforms through the stand-in host: the
// smallest tolerance, the switch to double precision for data that floats
// cannot carry, and the warning where the float path misses tol.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "direct_sums.h"
#include "host/transform_args.h"

using namespace ggtest;

namespace {

struct Problem {
  int N1, N2;
  std::vector<double> xi1, xi2;   // K points over two periods
  std::vector<double> re, im;     // adjoint: K samples; forward: N2 x N1 array
};

enum class Transform { adjoint, forward };

// Values of largest magnitude exactly 1, so that power-of-two scalings
// place the largest magnitude exactly.
Problem makeProblem(Transform t, int N1, int N2, int K, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Problem p{N1, N2, {}, {}, {}, {}};
  for (int k = 0; k < K; ++k) {
    p.xi1.push_back(u(rng) * N1);
    p.xi2.push_back(u(rng) * N2);
  }
  const int n = t == Transform::adjoint ? K : N1 * N2;
  for (int k = 0; k < n; ++k) {
    p.re.push_back(u(rng));
    p.im.push_back(u(rng));
  }
  p.re[0] = 1.0;
  return p;
}

std::vector<double> scaled(const std::vector<double> &v, double s) {
  std::vector<double> out(v);
  for (double &x : out) x *= s;
  return out;
}

// Runs the transform on the problem with its values times `scale`; tol < 0
// means no tol argument.
Result call(Transform t, const Problem &p, double scale, double tol) {
  const std::size_t K = p.xi1.size();
  std::vector<mxArray *> in = {matrix(K, 1, p.xi1), matrix(K, 1, p.xi2)};
  if (t == Transform::adjoint) {
    in.push_back(matrix(K, 1, scaled(p.re, scale), scaled(p.im, scale)));
    in.push_back(scalar(p.N1));
    in.push_back(scalar(p.N2));
  } else {
    in.push_back(matrix(p.N2, p.N1, scaled(p.re, scale), scaled(p.im, scale)));
  }
  if (tol >= 0) in.push_back(scalar(tol));
  return run(t == Transform::adjoint ? gg_entry_nufft2_adjoint : gg_entry_nufft2_forward, in);
}

// The values of a successful call, divided by `scale`.
std::vector<cplx> transform(Transform t, const Problem &p, double scale, double tol) {
  Result r = call(t, p, scale, tol);
  EXPECT_FALSE(r.error) << *r.error;
  if (r.error) return {};
  std::vector<cplx> v = values(r.outputs[0]);
  r.destroy();
  for (cplx &x : v) x /= static_cast<long double>(scale);
  return v;
}

std::vector<cplx> direct(Transform t, const Problem &p) {
  std::vector<cplx> d;
  for (std::size_t k = 0; k < p.re.size(); ++k) d.emplace_back(p.re[k], p.im[k]);
  return t == Transform::adjoint ? adjointDirect(p.xi1, p.xi2, d, p.N1, p.N2)
                                 : forwardDirect(p.xi1, p.xi2, d, p.N1, p.N2);
}

const Transform kBoth[] = {Transform::adjoint, Transform::forward};
const char *name(Transform t) { return t == Transform::adjoint ? "adjoint" : "forward"; }

TEST(Precision, TolBelow1e20IsRefusedBeforeAnythingIsAllocated) {
  for (Transform t : kBoth) {
    const Problem p = makeProblem(t, 8, 6, 10, 1);
    for (double tol : {1e-30, 9.99e-21, 1e-100, 5e-324}) {
      const long live = standin::liveArrays();
      Result r = call(t, p, 1.0, tol);
      ASSERT_TRUE(r.error) << name(t) << " tol=" << tol;
      EXPECT_NE(r.error->find("is below 1e-20: double precision cannot deliver more than about "
                              "1e-13; results would be less accurate than at the default"),
                std::string::npos) << *r.error;
      EXPECT_EQ(standin::liveArrays(), live);
    }
    Result r = call(t, p, 1.0, 1e-30);
    EXPECT_EQ(r.error.value_or("").rfind("tol = 1e-30 is below 1e-20", 0), 0u) << name(t);
    // From 1e-20 up the call runs, and is as accurate as double precision is.
    EXPECT_LT(relativeError(transform(t, p, 1.0, 1e-20), direct(t, p)), 1e-11) << name(t);
  }
}

TEST(Precision, DataFloatsCannotCarryTakeTheDoublePath) {
  // Power-of-two scalings are exact on either path, so the path shows in
  // the bits: inside [2^-64, 2^64] the result scales with the data from the
  // float result, outside it from the double one.
  for (Transform t : kBoth) {
    const Problem p = makeProblem(t, 16, 12, 60, 2);
    const std::vector<cplx> single = transform(t, p, 1.0, 1e-5);
    const std::vector<cplx> dbl = transform(t, p, std::ldexp(1.0, 65), 1e-5);
    EXPECT_NE(single, dbl) << name(t);
    EXPECT_EQ(transform(t, p, std::ldexp(1.0, 64), 1e-5), single) << name(t);
    EXPECT_EQ(transform(t, p, std::ldexp(1.0, -64), 1e-5), single) << name(t);
    EXPECT_EQ(transform(t, p, std::ldexp(1.0, -65), 1e-5), dbl) << name(t);
    EXPECT_EQ(transform(t, p, std::ldexp(1.0, 900), 1e-5), dbl) << name(t);
    // Scales where floats overflow or underflow: as accurate as at scale 1.
    const std::vector<cplx> exact = direct(t, p);
    for (double scale : {1e37, 1e39, 1e-39, 1e-45, 1e-300, 1e300})
      EXPECT_LT(relativeError(transform(t, p, scale, 1e-5), exact), 1e-5)
          << name(t) << " scale=" << scale;
  }
}

TEST(Precision, WhatFloatsCarry) {
  // The largest magnitude over both planes decides; zeros and non-finite
  // values leave the choice to the tolerance.
  const double big = std::ldexp(1.0, 64), small = std::ldexp(1.0, -64);
  struct Case {
    std::vector<double> re, im;
    bool carried;
  } cases[] = {
      {{0.5, -big}, {}, true},
      {{std::nextafter(big, 1e300), 0.0}, {}, false},
      {{small, -small}, {}, true},
      {{std::nextafter(small, 0.0)}, {}, false},
      {{1e-45}, {}, false},
      {{1.0}, {1e39}, false},
      {{1e-39}, {0.25}, true},
      {{0.0, 0.0}, {0.0, 0.0}, true},
      {{}, {}, true},
      {{1e39, NAN}, {}, true},
      {{1e-45}, {-INFINITY}, true},
  };
  for (const Case &c : cases) {
    mxArray *a = matrix(c.re.size(), 1, c.re, c.im);
    EXPECT_EQ(gg::host::floatsCarry(a), c.carried) << c.re.size() << " " << c.re[0];
    mxDestroyArray(a);
  }
}

TEST(Precision, WarningWhereTheFloatPathMissesTol) {
  struct Case {
    Transform t;
    int N1, N2;
    double scale, tol;
    const char *expected;  // null: no warning
  } cases[] = {
      {Transform::adjoint, 16, 12, 1.0, 1e-7, "up to 2.0e-05"},
      {Transform::forward, 16, 12, 1.0, 1.9e-6, "up to 2.0e-05"},
      {Transform::forward, 8192, 2, 1.0, 1e-5, "up to 2.9e-04"},
      {Transform::adjoint, 2, 8192, 1.0, 1e-5, "up to 2.9e-04"},
      {Transform::forward, 4096, 2, 1.0, 1e-5, "up to 1.4e-04"},
      {Transform::adjoint, 16, 12, 1.0, 2.1e-6, nullptr},
      {Transform::forward, 4096, 2, 1.0, 1.5e-5, nullptr},
      {Transform::adjoint, 16, 12, 1e39, 1e-7, nullptr},  // double path
      {Transform::forward, 16, 12, 1.0, 9.9e-8, nullptr},
      {Transform::adjoint, 16, 12, 1.0, -1, nullptr},
      {Transform::forward, 16, 12, 1.0, 2e-6, "up to 2.0e-05"},  // at 10 * tol
      // No accuracy from tol = 1 on: no bound is stated, only what the
      // error reaches near tol = 10.
      {Transform::forward, 16, 12, 1.0, 1.0, "tol = 1 is 1 or more and gives no accuracy: errors reach 1.3e+03"},
      {Transform::adjoint, 16, 12, 1.0, 9.99, "gives no accuracy: errors reach 1.3e+03 times"},
      {Transform::adjoint, 16, 12, 1.0, 0.99, nullptr},
  };
  for (const Case &c : cases) {
    const Problem p = makeProblem(c.t, c.N1, c.N2, 20, 3);
    standin::warnings() = {};
    standin::unloadModules();  // each case as the first call of a fresh load
    Result r = call(c.t, p, c.scale, c.tol);
    ASSERT_FALSE(r.error) << *r.error;
    r.destroy();
    const standin::Warnings &w = standin::warnings();
    ASSERT_EQ(w.count, c.expected ? 1 : 0)
        << name(c.t) << " " << c.N1 << " tol=" << c.tol << ": " << w.lastMessage;
    if (c.expected == nullptr) continue;
    EXPECT_EQ(w.lastId, std::string("gaussgrid:nufft2_") + name(c.t) + ":singlePrecisionAccuracy");
    EXPECT_NE(w.lastMessage.find(c.expected), std::string::npos) << w.lastMessage;
    EXPECT_NE(w.lastMessage.find("a tol below 1e-7 selects double precision"), std::string::npos)
        << w.lastMessage;
  }
  standin::warnings() = {};
}

}  // namespace
