// nufft2_forward through the stand-in host, and its interpolation kernels:
// accuracy against the direct sum, the periodic extension, point order and
// coordinate ends, ownership and bad inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "common/gridding.h"
#include "direct_sums.h"
#include "forward/interp.h"

using namespace ggtest;

namespace {

// Column-major N2 x N1 data.
struct Data {
  // Value (r, c) sits at index r + c * N2, with r along N2 and c along N1. For N1 = 8 and N2 = 6,
  // row 3 of column 4 is element 27.
  int N1, N2;
  std::vector<double> re, im;  // im empty: real data
};

// The values depend on the seed and on `real`. A complex element takes two draws, real part then
// imaginary part, so a real and a complex array from the same seed agree only in their first real
// value.
Data makeData(int N1, int N2, bool real, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> v(-1.0, 1.0);
  Data f{N1, N2, {}, {}};
  for (int k = 0; k < N1 * N2; ++k) {
    f.re.push_back(v(rng));
    if (!real) f.im.push_back(v(rng));
  }
  return f;
}

// Keeps the storage order of `re`, so an index means the same element here as in the array built
// by dataArray. A missing imaginary plane becomes zeros.
std::vector<cplx> dataValues(const Data &f) {
  std::vector<cplx> d;
  for (std::size_t k = 0; k < f.re.size(); ++k) d.emplace_back(f.re[k], f.im.empty() ? 0.0 : f.im[k]);
  return d;
}

// Parallel lists: entry k of both makes point k, so whatever adds to one must add to the other.
struct Points {
  std::vector<double> xi1, xi2;
};

// K points over `periods` periods, then every combination of the ends
// -n/2, +n/2 with each other and with 0.
Points makePoints(int K, int N1, int N2, double periods, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  Points p;
  for (int k = 0; k < K; ++k) {
    // Gives coordinates within periods * N1 / 2 of zero. N1 = 6 with 4 periods covers -12 to 12,
    // although one period is only -3 to 3, so most draws have to be reduced by the transform.
    p.xi1.push_back(u(rng) * N1 * periods);
    p.xi2.push_back(u(rng) * N2 * periods);
  }
  // Adds 9 points after the random ones, so the result holds K + 9. Callers must size per-point
  // data from xi1.size(), not from K. For an odd size the ends are half-integers, such as -7.5 and
  // 7.5 for 15.
  for (double s1 : {-0.5, 0.0, 0.5})
    for (double s2 : {-0.5, 0.0, 0.5}) {
      p.xi1.push_back(s1 * N1);
      p.xi2.push_back(s2 * N2);
    }
  return p;
}

mxArray *dataArray(const Data &f) { return matrix(f.N2, f.N1, f.re, f.im); }

// Runs the forward transform; tol < 0 means no tol argument.
Result forward(const Points &p, const Data &f, double tol = -1) {
  // Both columns are built with the length of xi1, so xi2 must be equally long.
  const std::size_t K = p.xi1.size();
  std::vector<mxArray *> in = {matrix(K, 1, p.xi1), matrix(K, 1, p.xi2), dataArray(f)};
  // A tol of 0 would be passed on, but a negative one cannot be sent through this helper. The
  // table of bad inputs builds its negative tol itself.
  if (tol >= 0) in.push_back(scalar(tol));
  return run(gg_entry_nufft2_forward, in);
}

// Values of a successful call, checked to be a complex K x 1 column that
// is the only array the call left behind.
std::vector<cplx> valuesOf(Result &r, std::size_t K, long liveBefore) {
  EXPECT_FALSE(r.error) << *r.error;
  // After an error there is no output to read. The failure is already recorded above, and the
  // empty result lets callers stop at their own size checks.
  if (r.error || r.outputs.size() != 1) return {};
  // Has to run before r.destroy(), while the output is still alive. Because the count was taken
  // before the inputs were made, it holds only if those are gone by now as well.
  EXPECT_EQ(standin::liveArrays(), liveBefore + 1);
  EXPECT_EQ(mxGetM(r.outputs[0]), K);
  EXPECT_EQ(mxGetN(r.outputs[0]), 1u);
  EXPECT_TRUE(mxIsComplex(r.outputs[0]));
  std::vector<cplx> v = values(r.outputs[0]);
  r.destroy();
  return v;
}

std::vector<cplx> transform(const Points &p, const Data &f, double tol = -1) {
  // Taken before forward() creates the input arrays, so an input that stays alive shows up in the
  // count.
  const long live = standin::liveArrays();
  Result r = forward(p, f, tol);
  return valuesOf(r, p.xi1.size(), live);
}

// `tol` is what the transform is asked for, with a negative value leaving the argument out.
// `bound` is the largest relative error accepted, which may be looser than tol: the 1e-7 cases
// allow 5e-6 because they run in single precision.
struct AccuracyCase {
  int N1, N2, K;
  double periods, tol, bound;
  bool real;
};

class ForwardAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(ForwardAccuracy, MatchesDirectSum) {
  const AccuracyCase c = GetParam();
  // Seeds come from the sizes alone, so a case keeps its points and data wherever it stands in the
  // list. The two 8 x 8 cases therefore run on identical input and differ only in tol and bound.
  const Points p = makePoints(c.K, c.N1, c.N2, c.periods, 5u + c.N1 * 37u + c.N2);
  const Data f = makeData(c.N1, c.N2, c.real, 9u + c.N1 + c.N2 * 41u);
  const double err = relativeError(transform(p, f, c.tol),
                                   forwardDirect(p.xi1, p.xi2, dataValues(f), c.N1, c.N2));
  EXPECT_LT(err, c.bound) << "N1=" << c.N1 << " N2=" << c.N2 << " tol=" << c.tol;
}

// The default window reaches 12 cells to either side, 25 in all, while 3 x 2 data gives a doubled
// grid of only 6 x 4. Such small cases make one window pass over the same grid cells several
// times.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardAccuracy,
    ::testing::Values(
        // default tol: of order 1e-11
        AccuracyCase{8, 8, 200, 1.0, -1, 1e-10, false},
        AccuracyCase{6, 6, 200, 4.0, -1, 1e-10, false},
        AccuracyCase{16, 12, 300, 1.0, -1, 1e-10, true},
        AccuracyCase{20, 32, 300, 3.0, -1, 1e-10, false},
        AccuracyCase{64, 48, 400, 5.0, 1e-9, 1e-9, false},
        // single precision: of order 1e-6
        AccuracyCase{8, 8, 200, 1.0, 1e-7, 5e-6, false},
        AccuracyCase{16, 12, 300, 2.0, 1e-5, 1e-5, false},
        AccuracyCase{40, 24, 300, 3.0, 1e-7, 5e-6, true},
        // odd sizes give the documented sum with floor(N/2) centring
        AccuracyCase{15, 12, 200, 1.0, -1, 1e-10, false},
        AccuracyCase{16, 9, 200, 2.0, -1, 1e-10, false},
        AccuracyCase{7, 7, 100, 1.0, 1e-5, 1e-5, false},
        // data smaller than the window still gets the full periodic sum
        AccuracyCase{3, 2, 50, 2.0, -1, 1e-10, false},
        AccuracyCase{1, 1, 20, 4.0, -1, 1e-10, false},
        AccuracyCase{1, 4, 30, 1.0, 1e-5, 1e-5, false},
        AccuracyCase{5, 3, 40, 3.0, 1e-9, 1e-9, false}));

TEST(Forward, AdjointIdentity) {
  // sum conj(d_k) t_k = N1 N2 sum conj(F) f with F = nufft2_adjoint(d).
  const int N1 = 12, N2 = 10, K = 150;
  const Points p = makePoints(K, N1, N2, 2.0, 21);
  const Data f = makeData(N1, N2, false, 22);
  // One value per point is needed, and makePoints returned 150 + 9 = 159 of them, hence data of
  // 159 columns and one row.
  const Data d = makeData(static_cast<int>(p.xi1.size()), 1, false, 23);
  for (double tol : {-1.0, 1e-5}) {
    const std::vector<cplx> t = transform(p, f, tol);
    std::vector<mxArray *> in = {matrix(p.xi1.size(), 1, p.xi1), matrix(p.xi2.size(), 1, p.xi2),
                                 matrix(p.xi1.size(), 1, d.re, d.im), scalar(N1), scalar(N2)};
    if (tol >= 0) in.push_back(scalar(tol));
    Result a = run(gg_entry_nufft2_adjoint, in);
    ASSERT_FALSE(a.error) << *a.error;
    const std::vector<cplx> F = values(a.outputs[0]);
    a.destroy();
    const std::vector<cplx> dv = dataValues(d), fv = dataValues(f);
    cplx lhs = 0, rhs = 0;
    // If the transform failed, t is empty and lhs stays 0. The relative difference below is then
    // 1, so the bound still catches it.
    for (std::size_t k = 0; k < t.size(); ++k) lhs += std::conj(dv[k]) * t[k];
    // F and f are paired index by index, which relies on the adjoint returning its grid in the
    // same N2 x N1 column-major layout as the forward data.
    for (std::size_t k = 0; k < fv.size(); ++k) rhs += std::conj(F[k]) * fv[k];
    // The adjoint's result carries a factor 1 / (N1 N2) that the forward transform lacks, so the
    // right side is scaled by 12 * 10 = 120 before comparing.
    rhs *= static_cast<long double>(N1 * N2);
    EXPECT_LT(std::abs(lhs - rhs) / std::abs(rhs), tol < 0 ? 1e-10 : 1e-5) << "tol=" << tol;
  }
}

TEST(Forward, PermutedPointsGivePermutedValuesBitForBit) {
  const int N1 = 10, N2 = 8;
  const Data f = makeData(N1, N2, false, 31);
  Points p = makePoints(40, N1, N2, 3.0, 32);
  // The list has 40 + 9 = 49 points before this, so the copy of point 3 becomes the last one,
  // index 49.
  p.xi1.push_back(p.xi1[3]);  // equal points: equal values, each in its place
  p.xi2.push_back(p.xi2[3]);
  std::vector<std::size_t> perm(p.xi1.size());
  std::iota(perm.begin(), perm.end(), 0);
  std::shuffle(perm.begin(), perm.end(), std::mt19937_64(33));
  Points q;
  // Point k of q is point perm[k] of p, which is why b[k] is compared with a[perm[k]] below and
  // not the other way round.
  for (std::size_t k : perm) {
    q.xi1.push_back(p.xi1[k]);
    q.xi2.push_back(p.xi2[k]);
  }
  for (double tol : {-1.0, 1e-5}) {
    const std::vector<cplx> a = transform(p, f, tol), b = transform(q, f, tol);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is intended. It holds only if the sum for a point does not depend on where
    // the point stands in the input or on its neighbours in the sorted order.
    for (std::size_t k = 0; k < perm.size(); ++k) EXPECT_EQ(b[k], a[perm[k]]) << k;
    EXPECT_EQ(a.back(), a[3]);
  }
}

TEST(Forward, EndsOfThePeriodAgreeExactly) {
  // Pairs of coordinates that must give bit-identical values: the top of a
  // period and its bottom, negative odd multiples of half a period far out,
  // and (single path) a coordinate whose float is the top of its period.
  struct Case {
    const char *what;
    int N1, N2;
    double tol, x1, x2, y1, y2;
  };
  // The odd number -32769. Times N1/2 = 4 it is -131076 = -16384 * 8 - 4, so the coordinate lies
  // 16384 whole periods from -4 and must reduce to exactly that bottom end.
  const double far = -(2.0 * 16384 + 1);
  // x1, x2 is the coordinate under test and y1, y2 the bottom-end point it must match. In the last
  // two rows 5 - 1e-8 is below the top as a double, but floats just under 5 are about 4.8e-7
  // apart, so its float is 5 itself and belongs at -5.
  const Case cases[] = {
      {"x1 = N1/2", 8, 6, -1, 4.0, 1.3, -4.0, 1.3},
      {"x2 = N2/2", 8, 6, -1, -0.7, 3.0, -0.7, -3.0},
      {"both, single", 8, 6, 1e-5, 4.0, 3.0, -4.0, -3.0},
      {"far odd multiple x1", 8, 6, -1, far * 4.0, 0.4, -4.0, 0.4},
      {"far odd multiple x2", 8, 6, -1, 0.2, far * 3.0, 0.2, -3.0},
      {"far odd multiple, single", 8, 6, 1e-5, far * 4.0, far * 3.0, -4.0, -3.0},
      {"just below N2/2, single", 8, 10, 1e-5, 1.1, 5.0 - 1e-8, 1.1, -5.0},
      {"just below N1/2, single", 10, 8, 1e-7, 5.0 - 1e-8, 0.3, -5.0, 0.3},
  };
  for (const Case &c : cases) {
    const Data f = makeData(c.N1, c.N2, false, 41);
    // Both points go through one call: the tested coordinate is entry 0 and its partner entry 1.
    const std::vector<cplx> v = transform({{c.x1, c.y1}, {c.x2, c.y2}}, f, c.tol);
    ASSERT_EQ(v.size(), 2u) << c.what;
    EXPECT_EQ(v[0], v[1]) << c.what;
    // Equality alone would also hold for two equally wrong values, so both are checked against the
    // direct sum at the partner point. The shift of 1e-8 in the last rows is far below the 1e-5
    // allowed there.
    const double err = relativeError(v, forwardDirect({c.y1, c.y1}, {c.y2, c.y2}, dataValues(f), c.N1, c.N2));
    EXPECT_LT(err, c.tol < 0 ? 1e-10 : 1e-5) << c.what;
  }
}

TEST(Forward, HugeCoordinatesReduceExactly) {
  // Integral coordinates at and beyond 2^52 give the values of their
  // residues.
  const int N1 = 12, N2 = 10;
  const double big = std::ldexp(1.0, 60);
  const Points p{{big, -big, 1e300, 3 * std::ldexp(1.0, 52), -std::ldexp(1.0, 52) - 6},
                 {big, 3 * std::ldexp(1.0, 52), -1e300, -big, 7 * std::ldexp(1.0, 53)}};
  Points q;
  for (std::size_t k = 0; k < p.xi1.size(); ++k) {
    // fmod is exact and keeps the sign of x, so 2^60 gives 4 and -2^60 gives -4 for N1 = 12. The
    // residue need not lie in the central period: -2^52 - 6 leaves -10, which the transform
    // reduces once more.
    q.xi1.push_back(std::fmod(p.xi1[k], N1));
    q.xi2.push_back(std::fmod(p.xi2[k], N2));
  }
  const Data f = makeData(N1, N2, false, 51);
  for (double tol : {-1.0, 1e-5}) {
    const std::vector<cplx> a = transform(p, f, tol);
    // Compares two runs at the same tol, so the limit can be far tighter than the accuracy of
    // either run, even in single precision.
    EXPECT_LT(relativeError(a, transform(q, f, tol)), 1e-12) << tol;
    EXPECT_LT(relativeError(a, forwardDirect(q.xi1, q.xi2, dataValues(f), N1, N2)),
              tol < 0 ? 1e-10 : 1e-5) << tol;
  }
}

TEST(Forward, PrecisionSwitch) {
  // Coordinates with the same floats get the same value exactly when the
  // float kernel runs: at tol = 1e-7, not at tol = 1e-8.
  const Points p{{1.3, 1.3 + 1e-9}, {-2.1, -2.1}};
  const Data f = makeData(16, 12, false, 61);
  // Floats near 1.3 are about 1.2e-7 apart, so 1.3 and 1.3 + 1e-9 become one float but stay two
  // doubles. Equal results thus reveal the float kernel, and different ones the double kernel.
  const std::vector<cplx> s = transform(p, f, 1e-7), d = transform(p, f, 1e-8);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(s[0], s[1]);
  EXPECT_NE(d[0], d[1]);
}

TEST(Forward, EmptyPointsGiveAnEmptyComplexColumn) {
  // With no points, data without rows or columns is accepted. The same empty data combined with
  // points is an error, as the table of bad inputs checks.
  for (const Data &f : {makeData(8, 6, false, 1), Data{0, 0, {}, {}}, Data{3, 0, {}, {}}}) {
    const long live = standin::liveArrays();
    // The two position arrays have different empty shapes, 0 x 0 and 1 x 0. Only their element
    // counts have to agree.
    Result r = run(gg_entry_nufft2_forward, {matrix(0, 0, {}), matrix(1, 0, {}), dataArray(f)});
    EXPECT_TRUE(valuesOf(r, 0, live).empty());
  }
}

TEST(Forward, ShapesAndArgumentForms) {
  // xi1 as a row or a matrix, xi2 in another shape, an empty tol: the
  // same K x 1 column as with columns.
  const Points p = makePoints(3, 8, 6, 2.0, 71);  // 12 points
  const Data f = makeData(8, 6, false, 72);
  const std::vector<cplx> ref = transform(p, f);
  const std::pair<std::size_t, std::size_t> shapes[][2] = {
      {{1, 12}, {12, 1}}, {{3, 4}, {1, 12}}, {{2, 6}, {4, 3}}};
  for (const auto &s : shapes) {
    const long live = standin::liveArrays();
    Result r = run(gg_entry_nufft2_forward,
                   {matrix(s[0].first, s[0].second, p.xi1), matrix(s[1].first, s[1].second, p.xi2),
                    dataArray(f), matrix(0, 0, {})});
    EXPECT_EQ(valuesOf(r, 12, live), ref);
  }
}

TEST(Forward, TransformedGridWithoutImaginaryPlane) {
  // Data with only the zero frequency: the transformed grid is real, and a
  // host may hand it back without an imaginary plane.
  Data f = makeData(8, 6, true, 81);
  std::fill(f.re.begin(), f.re.end(), 0.0);
  // Row N2/2 = 3 of column N1/2 = 4 holds the zero frequency. With nothing else set, the sum is
  // the constant 2 at any point, which gives the expected values below without a direct sum.
  f.re[3 + 4 * 6] = 2.0;
  standin::behaviour().dropZeroImaginary = true;
  const Points p = makePoints(10, 8, 6, 2.0, 82);
  const std::vector<cplx> v = transform(p, f);
  // The setting is shared by later calls, so it is put back before the first ASSERT, which could
  // leave the test early.
  standin::behaviour().dropZeroImaginary = false;
  ASSERT_EQ(v.size(), p.xi1.size());
  for (const cplx &x : v) {
    EXPECT_NEAR(static_cast<double>(x.real()), 2.0, 1e-10);
    EXPECT_EQ(x.imag(), 0.0L);
  }
}

struct BadCase {
  const char *what;
  // A function rather than ready-made arrays, so that a row's inputs are created inside the test,
  // after the live count is taken. The lambdas in the table must stay captureless to convert to
  // this pointer type.
  std::vector<mxArray *> (*inputs)();
  const char *message;  // expected substring
  standin::Behaviour host = {};
};

mxArray *col(std::vector<double> v) { return matrix(v.size(), 1, v); }
// A valid call with 3 points and data of N2 = 2 rows by N1 = 3 columns. The messages expected for
// host faults follow from these sizes: an order of 3 elements and a doubled grid of 4 x 6.
std::vector<mxArray *> good() { return {col({0.1, 0.2, -3.1}), col({0.3, -0.4, 2.5}), matrix(2, 3, {1, 2, 3, 4, 5, 6})}; }
std::vector<mxArray *> replaced(std::size_t slot, mxArray *a) {
  std::vector<mxArray *> v = good();
  // Releases the array being replaced, which would otherwise count as left behind. Slot 3, the
  // tol, does not exist in good() and is added by the resize.
  if (slot < v.size()) mxDestroyArray(v[slot]);
  // Use slots up to 3 only: a larger one would leave null pointers in the slots between.
  v.resize(std::max(v.size(), slot + 1));
  v[slot] = a;
  return v;
}

standin::Behaviour sortFault(const char *fault) {
  standin::Behaviour b;
  b.sortFault = fault;
  return b;
}

// A host function that returns the wrong thing on its first call.
// A host function misbehaving; `which` (or nothing) is how the host's
// "which" answers the entry then asking where that function came from.
standin::Behaviour misdeed(const char *function, standin::Behaviour::Misdeed what,
                           std::vector<std::size_t> dims = {},
                           std::optional<standin::Behaviour::Misdeed> which = std::nullopt) {
  standin::Behaviour b;
  b.hostFault = standin::Behaviour::HostFault{function, 1, what, dims};
  b.whichFault = which;
  return b;
}

using Misdeed = standin::Behaviour::Misdeed;

const BadCase kBad[] = {
    {"no arguments", [] { return std::vector<mxArray *>{}; }, "Input format: [xi1, xi2, data]"},
    {"two arguments, unread", [] {
       // Cell arrays would be rejected for their type. Expecting the usage message instead fixes
       // the order: the number of arguments is checked first.
       return std::vector<mxArray *>{standin::createArray(mxCELL_CLASS, 1, 1), standin::createArray(mxCELL_CLASS, 2, 1)};
     }, "Input format: [xi1, xi2, data]"},
    {"xi2 count", [] { return replaced(1, col({1, 2})); }, "Inconsistent size of positions and data"},
    {"xi1 count", [] { return replaced(0, matrix(2, 2, {1, 2, 3, 4})); }, "Inconsistent size of positions and data"},
    {"tol zero", [] { return replaced(3, scalar(0)); }, "tol must be"},
    {"tol ten", [] { return replaced(3, scalar(10)); }, "tol must be"},
    {"tol NaN", [] { return replaced(3, scalar(NAN)); }, "tol must be"},
    {"tol negative", [] { return replaced(3, scalar(-1e-3)); }, "tol must be"},
    {"tol underflows", [] { return replaced(3, scalar(5e-324)); }, "is below 1e-20"},
    {"tol char", [] { return replaced(3, standin::createArray(mxCHAR_CLASS, 1, 1)); }, "tol must be a real numeric scalar"},
    {"xi1 NaN", [] { auto v = good(); mxGetPr(v[0])[1] = NAN; return v; }, "xi1 must contain only finite"},
    {"xi2 Inf", [] { auto v = good(); mxGetPr(v[1])[2] = -INFINITY; return v; }, "xi2 must contain only finite"},
    {"xi1 logical", [] { return replaced(0, standin::createArray(mxLOGICAL_CLASS, 3, 1)); }, "xi1 must be a full"},
    {"xi2 cell", [] { return replaced(1, standin::createArray(mxCELL_CLASS, 3, 1)); }, "xi2 must be a full"},
    {"data sparse", [] { return replaced(2, standin::createArray(mxDOUBLE_CLASS, 4, 4, false, true)); }, "data must be a full"},
    {"data int32", [] { return replaced(2, standin::createArray(mxINT32_CLASS, 4, 4)); }, "data must be a full"},
    {"data empty", [] { return replaced(2, matrix(0, 0, {})); }, "data must have at least one row and one column"},
    {"data no rows", [] { return replaced(2, matrix(0, 5, {})); }, "data must have at least one row and one column"},
    {"data 4-D", [] { return replaced(2, standin::createArray(mxDOUBLE_CLASS, {2, 3, 2, 2})); },
     "data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has 4 dimensions"},
    {"sort duplicate", good, "not a permutation", sortFault("duplicate")},
    {"sort out of range", good, "not a permutation", sortFault("range")},
    {"sort short", good, "the host's sort returned a 2 x 1 double array as the order vector; expected 3 double elements", sortFault("short")},
    {"sort fraction", good, "not a permutation", sortFault("fraction")},
    {"sort single", good, "the host's sort returned a 3 x 1 single array as the order vector; expected 3 double elements (sort is standin/sort, as which('sort') finds it)", misdeed("sort", Misdeed::Single)},
    {"fft2 2 x 2", good, "the host's fft2 returned a 2 x 2 double array; expected 4 x 6 double (fft2 is standin/fft2, as which('fft2') finds it)", misdeed("fft2", Misdeed::Reshape, {2, 2})},
    // "which" failing in any way leaves the message without the place.
    {"fft2 2 x 2, which raises", good, "expected 4 x 6 double (the host did not say where fft2 comes from)", misdeed("fft2", Misdeed::Reshape, {2, 2}, Misdeed::Raise)},
    {"fft2 2 x 2, which fails", good, "expected 4 x 6 double (the host did not say where fft2 comes from)", misdeed("fft2", Misdeed::Reshape, {2, 2}, Misdeed::Status)},
    {"fft2 2 x 2, which gives nothing", good, "expected 4 x 6 double (the host did not say where fft2 comes from)", misdeed("fft2", Misdeed::Reshape, {2, 2}, Misdeed::Nothing)},
    {"fft2 2 x 2, which gives numbers", good, "expected 4 x 6 double (the host did not say where fft2 comes from)", misdeed("fft2", Misdeed::Reshape, {2, 2}, Misdeed::Single)},
    {"fft2 transposed", good, "the host's fft2 returned a 6 x 4 double array; expected 4 x 6 double", misdeed("fft2", Misdeed::Reshape, {6, 4})},
    {"fftshift 3-D", good, "the host's fftshift returned a 4 x 3 x 2 double array; expected 4 x 6 double", misdeed("fftshift", Misdeed::Reshape, {4, 3, 2})},
    {"fftshift single", good, "the host's fftshift returned a 4 x 6 single array; expected 4 x 6 double", misdeed("fftshift", Misdeed::Single)},
    {"fft2 []", good, "the host's fft2 returned a 0 x 0 double array; expected 4 x 6 double", misdeed("fft2", Misdeed::Empty)},
    {"fft2 nothing", good, "the host's fft2 returned nothing; expected 4 x 6 double", misdeed("fft2", Misdeed::Nothing)},
    {"fft2 status", good, "the host's fft2 failed (status 1)", misdeed("fft2", Misdeed::Status)},
};

// On both host roads; a fault of "sort" or "fftshift" is harmless on the fft
// road, which never calls them.
TEST(Forward, BadInputsRaiseClearErrors) {
  const struct {
    const char *road;
    EntryFn entry;
  } roads[] = {{"parts", gg_entry_nufft2_forward_parts}, {"fft", gg_entry_nufft2_forward_fft}};
  for (const auto &road : roads)
    for (const BadCase &c : kBad) {
      const bool unreached = std::string(road.road) == "fft" &&
          (c.host.sortFault || (c.host.hostFault && c.host.hostFault->function != "fft2"));
      const long live = standin::liveArrays();
      std::vector<mxArray *> in = c.inputs();
      standin::behaviour() = c.host;
      Result r = run(road.entry, in);
      standin::behaviour() = standin::Behaviour{};
      if (unreached) {
        EXPECT_FALSE(r.error) << road.road << ": " << c.what << ": " << *r.error;
        EXPECT_EQ(valuesOf(r, 3, live).size(), 3u) << road.road << ": " << c.what;
        continue;
      }
      ASSERT_TRUE(r.error) << road.road << ": " << c.what;
      EXPECT_NE(r.error->find(c.message), std::string::npos) << c.what << ": " << *r.error;
      EXPECT_TRUE(r.outputs.empty()) << c.what;
      EXPECT_EQ(standin::liveArrays(), live) << c.what;  // nothing left behind
    }
  // The count of data is not compared with the points.
  const long live = standin::liveArrays();
  Result r = run(gg_entry_nufft2_forward, good());
  EXPECT_EQ(valuesOf(r, 3, live).size(), 3u);
}

// --- Kernels ---

// tau/pi times the Gaussian-weighted sum over the window of a point, taken
// on the unpadded grid with indices mod M and mod N, in long double.
cplx periodicWindowSum(int M, int N, int w, double tau, const std::vector<double> &gRe,
                       const std::vector<double> &gIm, double xr, double xc) {
  // The grid has two cells per unit of coordinate, so positions are doubled. For M = 16 and xr =
  // 1.3, a = 2.6 and ia = 2: the window is centred on row 8 + 2 = 10 and the point lies 0.6 cells
  // beyond it.
  const double a = xr + xr, b = xc + xc;
  // The cast truncates toward zero, so the remainder has the sign of the coordinate: -5.4 gives -5
  // and -0.4. A floor would choose another centre cell and so another window.
  const int ia = static_cast<int>(a), ib = static_cast<int>(b);
  cplx s = 0;
  for (int p = -w; p <= w; ++p)
    for (int q = -w; q <= w; ++q) {
      // On a grid narrower than 2w + 1 several offsets land on the same cell. Each still adds its
      // own weight, taken from the unwrapped offset, which is what makes the sum periodic.
      const int r = gg::detail::wrap(M / 2 + ia + p, M), c = gg::detail::wrap(N / 2 + ib + q, N);
      const long double dr = p - (a - ia), dc = q - (b - ib);
      const long double v = std::exp(-static_cast<long double>(tau) * (dr * dr + dc * dc));
      s += v * cplx(gRe[r + c * M], gIm[r + c * M]);
    }
  return s * static_cast<long double>(tau) / 3.14159265358979L;
}

TEST(Vproj, EqualsThePeriodicWindowSum) {
  // Windows inside the grid, across its edges, and wider than the grid.
  struct Case {
    int M, N, w;
    double tau;
  };
  const gg::KernelParams d = gg::kernelParams(false, 0), s = gg::kernelParams(true, 1e-5);
  const Case cases[] = {{16, 20, d.w, d.tau}, {2, 6, d.w, d.tau}, {4, 2, 3, 0.7},
                        {6, 8, 0, 0.3},       {12, 2, s.w, s.tau}};
  std::mt19937_64 rng(91);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const Case &c : cases) {
    std::vector<double> gRe(c.M * c.N), gIm(c.M * c.N);
    for (int k = 0; k < c.M * c.N; ++k) {
      gRe[k] = u(rng);
      gIm[k] = u(rng);
    }
    std::vector<double> xr, xc;
    for (int k = 0; k < 20; ++k) {
      xr.push_back(u(rng) * c.M / 4);
      xc.push_back(u(rng) * c.N / 4);
    }
    xr.insert(xr.end(), {-c.M / 4.0, -c.M / 4.0, 0.0});  // window origins at padded row/column 0
    xc.insert(xc.end(), {-c.N / 4.0, 0.0, -c.N / 4.0});
    const int K = static_cast<int>(xr.size());
    std::vector<double> tRe(K), tIm(K), fRe(K), fIm(K);
    const gg::Geometry g{c.M, c.N, c.w, K, xc.data(), xr.data(), c.tau};
    ASSERT_TRUE(gg::Vproj(g, {gRe.data(), gIm.data()}, {tRe.data(), tIm.data()}));
    ASSERT_TRUE(gg::Vproj_single_precision(g, {gRe.data(), gIm.data()}, {fRe.data(), fIm.data()}));
    for (int k = 0; k < K; ++k) {
      const cplx ref = periodicWindowSum(c.M, c.N, c.w, c.tau, gRe, gIm, xr[k], xc[k]);
      EXPECT_LT(std::abs(cplx(tRe[k], tIm[k]) - ref), 1e-13) << c.M << "x" << c.N << " w=" << c.w;
      EXPECT_LT(std::abs(cplx(fRe[k], fIm[k]) - ref), 1e-5) << c.M << "x" << c.N << " w=" << c.w;
    }
  }
}

TEST(Vproj, RealGridAndFloatRounding) {
  const int M = 12, N = 16;
  const gg::KernelParams s = gg::kernelParams(true, 1e-5);
  std::vector<double> gRe(M * N), zeros(M * N, 0.0);
  std::mt19937_64 rng(101);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double &g : gRe) g = u(rng);
  // The second point rounds to the floats of the first.
  const double xr[2] = {1.3, 1.3 + 1e-9}, xc[2] = {-2.7, -2.7};
  using Kernel = bool (*)(const gg::Geometry &, gg::ConstPlanes, gg::Planes,
                          const gg::KernelOptions &);
  const gg::Geometry g{M, N, s.w, 2, xc, xr, s.tau};
  for (Kernel kernel : {gg::Vproj, gg::Vproj_single_precision}) {
    // An absent imaginary plane acts as zeros, bit for bit.
    std::vector<double> aRe(2), aIm(2, 7.0), bRe(2), bIm(2);
    ASSERT_TRUE(kernel(g, {gRe.data(), nullptr}, {aRe.data(), aIm.data()}, {}));
    ASSERT_TRUE(kernel(g, {gRe.data(), zeros.data()}, {bRe.data(), bIm.data()}, {}));
    EXPECT_EQ(aRe, bRe);
    EXPECT_EQ(aIm, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(aIm, bIm);
    if (kernel == static_cast<Kernel>(gg::Vproj_single_precision))
      EXPECT_EQ(aRe[0], aRe[1]);
    else
      EXPECT_NE(aRe[0], aRe[1]);
  }
}

}  // namespace
