// nufft2_adjoint through the stand-in host: accuracy against the direct sum,
// periodicity, the precision switch, ownership and bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "direct_sums.h"

using namespace ggtest;

namespace {

// Test points as four parallel arrays: xi1 runs along N1 (the output's columns), xi2 along N2 (its
// rows), and re and im hold the data. Tests build a set, give it to the adjoint entry and to the
// direct sum, and compare the two results. im may be left empty when the data are passed as real.
struct Points {
  std::vector<double> xi1, xi2, re, im;
};

// K points spread over `periods` periods, plus every edge combination
// (exactly +-N/2) when `edges`.
Points makePoints(int K, int N1, int N2, double periods, bool edges, unsigned seed) {
  // One seeded engine feeds both positions and data, so adding, removing or reordering a draw
  // changes every later point of that seed.
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-0.5, 0.5), v(-1.0, 1.0);
  Points p;
  for (int k = 0; k < K; ++k) {
    // With periods = 3 and N1 = 12 this covers -18 to 18, three times the base period of -6 to 6,
    // so the entry has to fold points back.
    p.xi1.push_back(u(rng) * N1 * periods);
    p.xi2.push_back(u(rng) * N2 * periods);
    p.re.push_back(v(rng));
    p.im.push_back(v(rng));
  }
  // Adds 2 x 3 = 6 points after the K random ones, so a case with K = 200 really runs 206.
  if (edges)
    for (double s1 : {-0.5, 0.5})
      for (double s2 : {-0.5, 0.0, 0.5}) {
        p.xi1.push_back(s1 * N1);
        p.xi2.push_back(s2 * N2);
        p.re.push_back(v(rng));
        p.im.push_back(v(rng));
      }
  return p;
}

// With real set, the imaginary parts become zero even though p.im is filled. This has to mirror
// what adjoint() sends, or the direct sum would describe different data.
std::vector<cplx> samples(const Points &p, bool real) {
  std::vector<cplx> d;
  for (std::size_t k = 0; k < p.re.size(); ++k) d.emplace_back(p.re[k], real ? 0.0 : p.im[k]);
  return d;
}

// Runs the adjoint on the points; tol < 0 means no tol argument.
Result adjoint(const Points &p, int N1, int N2, double tol, bool real) {
  const std::size_t K = p.xi1.size();
  // The order xi1, xi2, data, N1, N2, then optionally tol, is the entry's argument order. For real
  // data an empty imaginary vector is passed instead of one full of zeros.
  std::vector<mxArray *> in = {matrix(K, 1, p.xi1), matrix(K, 1, p.xi2),
                               matrix(K, 1, p.re, real ? std::vector<double>{} : p.im),
                               scalar(N1), scalar(N2)};
  // A negative tol cannot reach the entry through this helper, so the table of bad inputs appends
  // its own scalar for that case.
  if (tol >= 0) in.push_back(scalar(tol));
  return run(gg_entry_nufft2_adjoint, in);
}

// One accuracy run. bound limits the relative error against the direct sum and is set apart from
// tol, because rounding can outweigh the requested tolerance; a tol of -1 leaves the argument out.
struct AccuracyCase {
  int N1, N2, K;
  double periods, tol, bound;
  bool real;
};

class AdjointAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(AdjointAccuracy, MatchesDirectSum) {
  const AccuracyCase c = GetParam();
  // The seed depends only on the sizes, so the two 16 x 12 cases, which also share K and periods,
  // test double and single precision on identical points.
  const Points p = makePoints(c.K, c.N1, c.N2, c.periods, true, 7u + c.N1 * 31u + c.N2);
  // Counted before the inputs exist, so the check for live + 1 below also requires that all the
  // input arrays have been released.
  const long live = standin::liveArrays();
  Result r = adjoint(p, c.N1, c.N2, c.tol, c.real);
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_EQ(r.outputs.size(), 1u);
  EXPECT_EQ(standin::liveArrays(), live + 1);  // only the result outlives the call
  EXPECT_EQ(mxGetM(r.outputs[0]), static_cast<std::size_t>(c.N2));
  EXPECT_EQ(mxGetN(r.outputs[0]), static_cast<std::size_t>(c.N1));
  const double err = relativeError(values(r.outputs[0]),
                                   adjointDirect(p.xi1, p.xi2, samples(p, c.real), c.N1, c.N2));
  EXPECT_LT(err, c.bound) << "N1=" << c.N1 << " N2=" << c.N2 << " tol=" << c.tol;
  r.destroy();
}

// At the default tol the half-width is 12, so for the 2 x 3 case the window is wider than the
// doubled grid of 4 x 6 and wraps around it. The tol = 1e-7 case is allowed 5e-6 because float
// rounding dominates there.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjointAccuracy,
    ::testing::Values(
        // default tol: of order 1e-11
        AccuracyCase{16, 12, 200, 1.0, -1, 1e-10, false},
        AccuracyCase{12, 16, 150, 3.0, -1, 1e-10, false},
        AccuracyCase{32, 20, 300, 1.0, -1, 1e-10, true},
        AccuracyCase{48, 64, 500, 5.0, 1e-9, 1e-9, false},
        // single precision: of order 1e-6
        AccuracyCase{16, 12, 200, 1.0, 1e-5, 1e-5, false},
        AccuracyCase{40, 24, 300, 2.0, 1e-7, 5e-6, false},
        // odd sizes give the documented sum with floor(N/2) centring
        AccuracyCase{15, 12, 200, 1.0, -1, 1e-10, false},
        AccuracyCase{16, 9, 200, 2.0, -1, 1e-10, false},
        AccuracyCase{7, 7, 100, 1.0, 1e-5, 1e-5, false},
        // grids narrower than the window still get the full periodic sum
        AccuracyCase{2, 3, 50, 1.0, -1, 1e-10, false},
        AccuracyCase{1, 1, 20, 4.0, -1, 1e-10, false},
        AccuracyCase{4, 1, 30, 1.0, 1e-5, 1e-5, false}));

TEST(Adjoint, EmptyInputGivesZeros) {
  Result r = run(gg_entry_nufft2_adjoint,
                 {matrix(0, 0, {}), matrix(0, 0, {}), matrix(0, 0, {}), scalar(8), scalar(6)});
  ASSERT_FALSE(r.error) << *r.error;
  // An empty result would pass this loop unnoticed; the size checks after it rule that out.
  for (const cplx &v : values(r.outputs[0])) EXPECT_EQ(v, cplx(0));
  EXPECT_EQ(mxGetM(r.outputs[0]), 6u);
  EXPECT_EQ(mxGetN(r.outputs[0]), 8u);
  r.destroy();
}

TEST(Adjoint, WholePeriodShiftsAgreeToRounding) {
  const int N1 = 16, N2 = 12;
  Points p = makePoints(40, N1, N2, 1.0, false, 3);
  Points q = p;
  for (std::size_t k = 0; k < p.xi1.size(); ++k) {
    // Shifts of 80 and -36 change no term of the periodic sum, but adding them can round away low
    // bits of the coordinate, so the results are compared within a bound and not for equality.
    q.xi1[k] += 5 * N1;
    q.xi2[k] -= 3 * N2;
  }
  Result a = adjoint(p, N1, N2, -1, false), b = adjoint(q, N1, N2, -1, false);
  // The bound is far tighter than the accuracy bound of 1e-10, since both runs use the same kernel
  // and its approximation error is common to them.
  EXPECT_LT(relativeError(values(a.outputs[0]), values(b.outputs[0])), 1e-13);
  a.destroy();
  b.destroy();
}

TEST(Adjoint, HugeCoordinatesReduceExactly) {
  // Integral coordinates at and beyond 2^52: reduced exactly, as the small
  // coordinate with the same residue.
  const int N1 = 12, N2 = 10;
  const double big = std::ldexp(1.0, 60);  // 2^60 = 4 (mod 12), 6 (mod 10)
  Points p{{big, -big, 1e300}, {big, 3 * std::ldexp(1.0, 52), -1e300}, {1, 2, 3}, {0, 1, -1}};
  Points q = p;
  for (int k = 0; k < 3; ++k) {
    // fmod is exact and keeps the sign, so -2^60 becomes -4 for N1 = 12, and 3 * 2^52 becomes 8
    // for N2 = 10. The latter is still outside -5 to 5, so the entry folds it once more.
    q.xi1[k] = std::fmod(p.xi1[k], N1);
    q.xi2[k] = std::fmod(p.xi2[k], N2);
  }
  Result a = adjoint(p, N1, N2, -1, false), b = adjoint(q, N1, N2, -1, false);
  ASSERT_FALSE(a.error) << *a.error;
  EXPECT_LT(relativeError(values(a.outputs[0]), values(b.outputs[0])), 1e-12);
  // Guards against both runs being wrong in the same way. The direct sum gets the residues, so the
  // reference does not depend on handling huge coordinates itself.
  EXPECT_LT(relativeError(values(a.outputs[0]),
                          adjointDirect(q.xi1, q.xi2, samples(q, false), N1, N2)), 1e-10);
  a.destroy();
  b.destroy();
}

TEST(Adjoint, PrecisionSwitch) {
  // The spreading kernels themselves must differ between the two sides of
  // tol = 1e-7 / 1e-8; compare each side with the kernel it should use.
  const gg::KernelParams s = gg::kernelParams(true, 1e-7), d = gg::kernelParams(true, 1e-8);
  EXPECT_TRUE(s.single);
  EXPECT_FALSE(d.single);
  EXPECT_EQ(s.w, 8);
  EXPECT_EQ(d.w, 9);
  EXPECT_EQ(gg::kernelParams(false, 0).w, 12);
  const int M = 16, N = 20;
  const double xr[1] = {1.0}, xc[1] = {-2.3}, re[1] = {1.0};
  std::vector<double> a(M * N), ai(M * N), b(M * N), bi(M * N);
  // Both kernels get the single-precision parameters (w = 8 and its tau), so a difference between
  // a and b comes from the arithmetic and not from the window. Geometry takes xc before xr.
  ASSERT_TRUE(gg::Uproj({M, N, s.w, 1, xc, xr, s.tau}, {re, nullptr}, {a.data(), ai.data()}));
  ASSERT_TRUE(
      gg::Uproj_single_prec({M, N, s.w, 1, xc, xr, s.tau}, {re, nullptr}, {b.data(), bi.data()}));
  EXPECT_NE(a, b);  // the float path rounds differently
  for (int k = 0; k < M * N; ++k) EXPECT_NEAR(a[k], b[k], 1e-6);
  // Inputs that round to the same floats spread identically on the float path.
  const double xr2[1] = {1.0 + 1e-9};
  // Reuses a, which still holds the double result; the comparison relies on the kernel overwriting
  // every element. Floats just above 1 are about 1.2e-7 apart, so 1 + 1e-9 rounds to 1.
  ASSERT_TRUE(
      gg::Uproj_single_prec({M, N, s.w, 1, xc, xr2, s.tau}, {re, nullptr}, {a.data(), ai.data()}));
  EXPECT_EQ(a, b);
}

TEST(Adjoint, RealHostResultsWithoutImaginaryPlane) {
  // A host that returns real arrays for all-zero imaginary parts.
  standin::behaviour().dropZeroImaginary = true;
  Points p{{0.0}, {0.0}, {1.0}, {}};
  Result r = adjoint(p, 4, 4, -1, true);
  // The switch is shared state, so it is reset before the first assertion that could leave the
  // test early.
  standin::behaviour().dropZeroImaginary = false;
  ASSERT_FALSE(r.error) << *r.error;
  for (const cplx &v : values(r.outputs[0])) EXPECT_NEAR(static_cast<double>(v.imag()), 0.0, 1e-15);
  r.destroy();
}

// inputs is a function and not a ready list, so the arrays are created inside the test, after its
// live count is taken, and not when the table is initialised.
struct BadCase {
  const char *what;
  std::vector<mxArray *> (*inputs)();
  const char *message;  // expected substring
};

mxArray *col(std::vector<double> v) { return matrix(v.size(), 1, v); }
// Fresh valid arguments for two points. The rows below rely on the positions: 0 xi1, 1 xi2, 2
// data, 3 N1, 4 N2. A row that replaces or drops an array destroys it first, or the live count
// would not balance.
std::vector<mxArray *> good(double n1 = 8, double n2 = 6) {
  return {col({0.1, 0.2}), col({0.3, -0.4}), col({1, 2}), scalar(n1), scalar(n2)};
}

// Each row spoils one argument of a good call. A size of 0.5 fails though 6.5 is accepted
// elsewhere, as it truncates to 0. 40000 x 40000 is 1.6e9, still under 2^31, but doubling each
// side as the spreading grid does gives 6.4e9.
const BadCase kBad[] = {
    {"four arguments", [] { auto v = good(); mxDestroyArray(v[4]); v.pop_back(); return v; },
     "Input format: [xi1, xi2, data, N1, N2]"},
    {"data count", [] { auto v = good(); mxDestroyArray(v[2]); v[2] = col({1}); return v; },
     "Inconsistent size of positions and data"},
    {"xi2 count", [] { auto v = good(); mxDestroyArray(v[1]); v[1] = col({1, 2, 3}); return v; },
     "Inconsistent size of positions and data"},
    {"N1 zero", [] { return good(0, 6); }, "N1 must be a finite number of at least 1"},
    {"N2 fraction", [] { return good(8, 0.5); }, "N2 must be a finite number of at least 1"},
    {"N1 NaN", [] { return good(NAN, 6); }, "N1 must be"},
    {"N2 Inf", [] { return good(8, INFINITY); }, "N2 must be"},
    {"N1 huge", [] { return good(1e12, 6); }, "N1"},
    {"grid too large", [] { return good(40000, 40000); }, "fewer than 2^31"},
    {"tol zero", [] { auto v = good(); v.push_back(scalar(0)); return v; }, "tol must be"},
    {"tol ten", [] { auto v = good(); v.push_back(scalar(10)); return v; }, "tol must be"},
    {"tol NaN", [] { auto v = good(); v.push_back(scalar(NAN)); return v; }, "tol must be"},
    {"tol negative", [] { auto v = good(); v.push_back(scalar(-1e-3)); return v; }, "tol must be"},
    {"tol underflows", [] { auto v = good(); v.push_back(scalar(5e-324)); return v; }, "is below 1e-20"},
    {"xi1 NaN", [] { auto v = good(); mxGetPr(v[0])[1] = NAN; return v; }, "xi1 must contain only finite"},
    {"xi2 Inf", [] { auto v = good(); mxGetPr(v[1])[0] = -INFINITY; return v; }, "xi2 must contain only finite"},
    {"xi1 int32", [] { auto v = good(); mxDestroyArray(v[0]); v[0] = standin::createArray(mxINT32_CLASS, 2, 1); return v; }, "xi1 must be a full"},
    {"data sparse", [] { auto v = good(); mxDestroyArray(v[2]); v[2] = standin::createArray(mxDOUBLE_CLASS, 2, 1, false, true); return v; }, "data must be a full"},
    {"xi2 cell", [] { auto v = good(); mxDestroyArray(v[1]); v[1] = standin::createArray(mxCELL_CLASS, 2, 1); return v; }, "xi2 must be a full"},
    {"N1 char", [] { auto v = good(); mxDestroyArray(v[3]); v[3] = standin::createArray(mxCHAR_CLASS, 1, 1); return v; }, "N1 must be a real numeric scalar"},
    {"N2 empty", [] { auto v = good(); mxDestroyArray(v[4]); v[4] = matrix(0, 0, {}); return v; }, "N2 must be a real numeric scalar"},
};

TEST(Adjoint, BadInputsRaiseClearErrors) {
  for (const BadCase &c : kBad) {
    const long live = standin::liveArrays();
    std::vector<mxArray *> in = c.inputs();
    Result r = run(gg_entry_nufft2_adjoint, in);
    // Must stop the test here, because the next line dereferences the error.
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_NE(r.error->find(c.message), std::string::npos) << c.what << ": " << *r.error;
    EXPECT_TRUE(r.outputs.empty()) << c.what;
    EXPECT_EQ(standin::liveArrays(), live) << c.what;  // nothing left behind
  }
}

TEST(Adjoint, AcceptedArgumentForms) {
  // An empty tol means the default; integer and single scalars are sizes;
  // positions and data of any shape, also with more than two dimensions.
  const Points p = makePoints(6, 8, 6, 1.0, false, 11);
  Result ref = adjoint(p, 8, 6, -1, false);
  mxArray *n1 = standin::createArray(mxINT32_CLASS, 1, 1);
  mxArray *n2 = standin::createArray(mxSINGLE_CLASS, 1, 1);
  standin::values(n1)[0] = 8;
  standin::values(n2)[0] = 6.5;  // truncated toward zero
  // All three shapes hold the same six elements in the same storage order, so only the count has
  // to agree between positions and data.
  Result r = run(gg_entry_nufft2_adjoint,
                 {matrix(2, 3, p.xi1), ndArray({1, 3, 2}, p.xi2), ndArray({2, 1, 3}, p.re, p.im), n1,
                  n2, matrix(0, 0, {})});
  ASSERT_FALSE(r.error) << *r.error;
  // Exact equality is intended: the same points, sizes and default tolerance should lead to the
  // same computation.
  EXPECT_EQ(values(r.outputs[0]), values(ref.outputs[0]));
  r.destroy();
  ref.destroy();
}

}  // namespace
