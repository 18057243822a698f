// The dense entries through the stand-in host: worked examples, bit-exact
// agreement with a per-element reference of the same grouping, truncation
// of L, empty and surplus parts, all-zero imaginary planes, bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

#include "bits.h"
#include "direct_sums.h"

using namespace ggtest;

namespace {

// Column-major storage: element (r, c) sits at r + c * m, so {1, 3, 2, 4} with m = n = 2 has the
// rows (1 2) and (3 4). An aggregate, so brace lists throughout the tests give m, n, re, im in
// this order.
struct Mat {
  std::size_t m = 0, n = 0;
  std::vector<double> re, im;  // im empty: real
  // Reads the real plane alone and checks no bounds. References built on it therefore ignore
  // imaginary planes of A, B, P and w.
  double operator()(std::size_t r, std::size_t c) const { return re[r + c * m]; }
};

// Values over many binades, so that a different summation order or product
// grouping changes the last bits.
Mat randomMat(std::size_t m, std::size_t n, std::mt19937_64 &rng, bool complex = false) {
  // The generator comes in by reference and moves on with each draw, so the order in which a test
  // makes its matrices fixes their values.
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(-12, 12);
  Mat a{m, n, {}, {}};
  // Scaling by 2^-12 to 2^12 makes the terms of one sum very unequal in size, so rounding depends
  // on the order in which they are added.
  for (std::size_t k = 0; k < m * n; ++k) a.re.push_back(std::ldexp(u(rng), e(rng)));
  if (complex)
    for (std::size_t k = 0; k < m * n; ++k) a.im.push_back(u(rng));
  // Imaginary parts are drawn after all real ones, so asking for a complex matrix leaves its own
  // real plane unchanged but shifts the draws of matrices made later.
  return a;
}

// Works on a copy, so the caller keeps its imaginary plane for further checks.
Mat realPart(Mat a) {
  a.im.clear();
  return a;
}

mxArray *array(const Mat &a) { return matrix(a.m, a.n, a.re, a.im); }

// A real output of the given shape equal to `re` to the bit.
void expectReal(const mxArray *out, std::size_t m, std::size_t n, const std::vector<double> &re) {
  // A failed ASSERT leaves just this helper, not the calling test. The null and shape checks come
  // first because the comparison below reads m * n elements from the output.
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(mxGetM(out), m);
  ASSERT_EQ(mxGetN(out), n);
  EXPECT_EQ(mxGetPi(out), nullptr);
  // Comparing bits tells -0.0 from 0.0, which == on doubles would not. The expected -0.0 in
  // LegendreTable.KnownValues relies on that.
  EXPECT_EQ(ggbits::bitsOf(mxGetPr(out), m * n), ggbits::bitsOf(re.data(), re.size()));
}

void expectComplex(const mxArray *out, std::size_t m, std::size_t n, const std::vector<double> &re,
                   const std::vector<double> &im) {
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(mxGetM(out), m);
  ASSERT_EQ(mxGetN(out), n);
  // The imaginary plane must exist even where its values are all zero, as for a real c.
  ASSERT_NE(mxGetPi(out), nullptr);
  EXPECT_EQ(ggbits::bitsOf(mxGetPr(out), m * n), ggbits::bitsOf(re.data(), re.size()));
  EXPECT_EQ(ggbits::bitsOf(mxGetPi(out), m * n), ggbits::bitsOf(im.data(), im.size()));
}

// ---- references: each element its own sum over j from zero ----

struct Paired {
  std::vector<double> X, Yre, Yim;
};

// Plain loops that set the exact arithmetic to match: j ascends, each sum starts at 0.0, and the
// factors are grouped as written. Floating-point products are not associative, so regrouping (wl *
// A) * P into wl * (A * P) could change the last bits. With mP = 0 the sums stay 0.0.
Paired pairedReference(const Mat &A, const Mat &B, const Mat &P, std::size_t L, const Mat &w,
                       const Mat &c) {
  const std::size_t mA = A.m, mB = B.m, mP = P.m;
  // Zero-filled at the start, so the entries of Y that the parity rule below skips stay +0.0.
  Paired r{std::vector<double>(mA * L), std::vector<double>(mB * L), std::vector<double>(mB * L)};
  for (std::size_t l = 0; l < L; ++l) {
    const double wl = w.re[l], cr = c.re[l], ci = c.im.empty() ? 0.0 : c.im[l];
    const bool last = l + 1 == L;
    for (std::size_t k = 0; k < mA; ++k) {
      double s = 0.0;
      for (std::size_t j = 0; j < mP; ++j) s += (wl * A(k, j)) * P(j, l);
      r.X[k + l * mA] = s;
    }
    for (std::size_t k = 0; k < mB; ++k) {
      double sr = 0.0, si = 0.0;
      for (std::size_t j = 0; j < mP; ++j) {
        // c and w are multiplied first, then B, then P. The real and imaginary parts are two
        // separate real sums with the same grouping.
        sr += ((cr * wl) * B(k, j)) * P(j, l);
        si += ((ci * wl) * B(k, j)) * P(j, l);
      }
      // Even columns keep the real part and odd ones the imaginary part, counting from 0, while
      // the last column keeps both. For L = 4, columns 0 and 2 are real, column 1 is imaginary and
      // column 3 has both parts.
      if (last || l % 2 == 0) r.Yre[k + l * mB] = sr;
      if (last || l % 2 == 1) r.Yim[k + l * mB] = si;
    }
  }
  return r;
}

// Runs the three-term Legendre recurrence for each point on unscaled values and applies the factor
// sqrt(l + 1/2) only when storing. Row k of column l holds degree l at x[k].
std::vector<double> legendreReference(const std::vector<double> &x, std::size_t L) {
  const std::size_t m = x.size();
  std::vector<double> T(m * L);
  for (std::size_t k = 0; k < m; ++k) {
    double p2 = 0.0, p1 = 0.0;
    for (std::size_t l = 0; l < L; ++l) {
      const double d = static_cast<double>(l);
      // Degrees 0 and 1 are set directly; the general formula would divide by d = 0 at l = 0. For
      // x = 0.5, degree 2 is (-1/2) * 1 + (1.5 * 0.5) * 0.5 = -0.125.
      const double p = l == 0   ? 1.0
                       : l == 1 ? x[k]
                                : ((-(d - 1.0)) / d) * p2 + ((((d + d) - 1.0) / d) * x[k]) * p1;
      T[k + l * m] = std::sqrt(d + 0.5) * p;
      // p2 must take the old p1 before p1 is overwritten, or both would hold the newest degree.
      p2 = p1;
      p1 = p;
    }
  }
  return T;
}

// The inner sum runs over the rows of B and the outer loop over L, so surplus columns of A and B
// are never read. If B has no rows, each element is the empty sum 0.0.
std::vector<double> productReference(const Mat &A, const Mat &B, std::size_t L) {
  std::vector<double> C(A.m * L);
  for (std::size_t i = 0; i < L; ++i)
    for (std::size_t k = 0; k < A.m; ++k) {
      double s = 0.0;
      for (std::size_t j = 0; j < B.m; ++j) s += A(k, j) * B(j, i);
      C[k + i * A.m] = s;
    }
  return C;
}

// Builds fresh arrays for each call, so the same Mat can be passed again. The caller destroys the
// outputs through Result. L is a double because that is how the entry receives it.
Result paired(const Mat &A, const Mat &B, const Mat &P, double L, const Mat &w, const Mat &c,
              int nlhs = 2) {
  return run(gg_entry_paired_products,
             {array(A), array(B), array(P), scalar(L), array(w), array(c)}, nlhs);
}

// ---- paired_products ----

TEST(PairedProducts, WorkedExample) {
  // With unit weights each column of X is 2 * 1 = 2, and each full column of Y is 3 * c[l] before
  // the parity rule drops a part. P, w and c have five columns or elements, so L below 5 also
  // tests truncation.
  const Mat A{1, 1, {2}, {}}, B{1, 1, {3}, {}}, P{1, 5, {1, 1, 1, 1, 1}, {}},
      w{5, 1, {1, 1, 1, 1, 1}, {}}, c{5, 1, {1, 3, 5, 7, 9}, {2, 4, 6, 8, 10}};
  const struct {
    std::size_t L;
    // For L = 3: column 0 keeps 3 * 1, column 1 keeps 3 * 4 as its imaginary part, and column 2,
    // being last, keeps 3 * 5 and 3 * 6. With L = 4, column 2 is no longer last and loses its 18.
    std::vector<double> re, im;
  } cases[] = {
      {1, {3}, {6}},
      {2, {3, 9}, {0, 12}},
      {3, {3, 0, 15}, {0, 12, 18}},
      {4, {3, 0, 15, 21}, {0, 12, 0, 24}},
      {5, {3, 0, 15, 0, 27}, {0, 12, 0, 24, 30}},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.L);
    Result r = paired(A, B, P, static_cast<double>(t.L), w, c);
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.outputs.size(), 2u);
    expectReal(r.outputs[0], 1, t.L, std::vector<double>(t.L, 2.0));
    expectComplex(r.outputs[1], 1, t.L, t.re, t.im);
    r.destroy();
  }
}

// Row counts of A, B and P plus the column count L. The surplus goes to the columns of A, B and P
// and to the lengths of w and c, never to rows, because the row count of P sets the length of the
// sums.
struct PairedCase {
  std::size_t mA, mB, mP, L, surplus;  // surplus: extra columns and elements
  bool complexInputs, realC;  // complexInputs: A, B, P, w with all-zero imaginary planes
};

class PairedMatchesReference : public ::testing::TestWithParam<PairedCase> {};

TEST_P(PairedMatchesReference, BitForBit) {
  const PairedCase t = GetParam();
  // The seed comes from the sizes, so a failing case repeats with the same data.
  std::mt19937_64 rng(t.mA * 1000003u + t.mB * 1009u + t.mP * 31u + t.L);
  // Adds the zero plane after the values are drawn and takes nothing from the generator, so the
  // real data do not depend on complexInputs. A matrix without elements still has an empty im and
  // so stays real.
  auto zeroImag = [&t](Mat a) {
    if (t.complexInputs) a.im.assign(a.re.size(), 0.0);
    return a;
  };
  // Surplus elements are random rather than zero, so an entry that read them would change the
  // sums. w is a row and c a column, which is fine since both are read by element count.
  const Mat A = zeroImag(randomMat(t.mA, t.mP + t.surplus, rng)),
            B = zeroImag(randomMat(t.mB, t.mP + t.surplus, rng)),
            P = zeroImag(randomMat(t.mP, t.L + t.surplus, rng)),
            w = zeroImag(randomMat(1, t.L + t.surplus, rng)),
            c = randomMat(t.L + t.surplus, 1, rng, !t.realC);
  // Counted before the inputs exist. The check for live + 2 thus demands that the inputs are gone
  // after the call and that just X and Y remain.
  const long live = standin::liveArrays();
  Result r = paired(A, B, P, static_cast<double>(t.L), w, c);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(standin::liveArrays(), live + 2);
  const Paired ref = pairedReference(A, B, P, t.L, w, c);
  expectReal(r.outputs[0], t.mA, t.L, ref.X);
  expectComplex(r.outputs[1], t.mB, t.L, ref.Yre, ref.Yim);
  if (t.complexInputs) {  // all-zero imaginary planes read as real arrays
    // The same values without imaginary planes must give the same X. c is passed unchanged, since
    // its imaginary part carries data.
    Result q =
        paired(realPart(A), realPart(B), realPart(P), static_cast<double>(t.L), realPart(w), c);
    expectReal(q.outputs[0], t.mA, t.L, ref.X);
    q.destroy();
  }
  r.destroy();
}

// Covers odd and even L, including L = 1, where the only column is also the last and so keeps both
// parts, and each of A, B and P without rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairedMatchesReference,
    ::testing::Values(PairedCase{37, 29, 23, 1, 0, false, false},
                      PairedCase{37, 29, 23, 2, 0, false, false},
                      PairedCase{30, 41, 17, 5, 3, true, false},
                      PairedCase{64, 48, 40, 8, 0, false, false},
                      PairedCase{25, 33, 31, 9, 2, false, true},  // real c
                      PairedCase{19, 27, 50, 12, 1, true, true},
                      PairedCase{0, 20, 11, 4, 1, false, false},  // A without rows
                      PairedCase{20, 0, 11, 3, 1, false, false},  // B without rows
                      PairedCase{15, 12, 0, 6, 0, false, false},  // P without rows: zeros
                      PairedCase{1, 1, 1, 7, 0, false, false}));

// Compares a c without an imaginary plane with one whose plane is all zeros; the real parts must
// agree to the bit.
TEST(PairedProducts, RealCReadsAsZeroImaginary) {
  std::mt19937_64 rng(5);
  const Mat A = randomMat(6, 4, rng), B = randomMat(5, 4, rng), P = randomMat(4, 6, rng),
            w = randomMat(6, 1, rng);
  Mat c = randomMat(6, 1, rng), cz = c;
  cz.im.assign(6, 0.0);
  Result a = paired(A, B, P, 6, w, c), b = paired(A, B, P, 6, w, cz);
  // The expected imaginary plane is +0.0 in all 5 * 6 = 30 places. Products with a zero factor may
  // be -0.0, but a sum that starts at +0.0 stays +0.0 when -0.0 is added.
  expectComplex(a.outputs[1], 5, 6,
                std::vector<double>(mxGetPr(b.outputs[1]), mxGetPr(b.outputs[1]) + 30),
                std::vector<double>(30, 0.0));
  a.destroy();
  b.destroy();
}

// A host may call with nlhs = 0 and still take the first output, so 0 and 1 must behave alike: X
// is made and the second slot is left untouched.
TEST(PairedProducts, OneOutputSlotMakesXAlone) {
  std::mt19937_64 rng(9);
  const Mat A = randomMat(7, 5, rng), B = randomMat(6, 5, rng), P = randomMat(5, 4, rng),
            w = randomMat(4, 1, rng), c = randomMat(4, 1, rng, true);
  const std::vector<double> X = pairedReference(A, B, P, 4, w, c).X;
  for (int nlhs : {0, 1}) {
    SCOPED_TRACE(nlhs);
    // Calls the host directly instead of through run, because the test needs its own plhs with a
    // sentinel in slot 1. It therefore also owns the inputs and frees them itself at the end.
    std::vector<const mxArray *> in = {array(A), array(B), array(P), scalar(4), array(w), array(c)};
    mxArray *sentinel = scalar(0);
    mxArray *plhs[2] = {nullptr, sentinel};
    // Taken after the inputs and the sentinel are made, so live + 1 means that X is the only new
    // array and no Y was made and left behind.
    const long live = standin::liveArrays();
    ASSERT_FALSE(standin::call(gg_entry_paired_products, nlhs, plhs, 6, in.data()));
    EXPECT_EQ(plhs[1], sentinel);
    EXPECT_EQ(standin::liveArrays(), live + 1);
    expectReal(plhs[0], 7, 4, X);
    mxDestroyArray(plhs[0]);
    mxDestroyArray(sentinel);
    for (const mxArray *a : in) mxDestroyArray(const_cast<mxArray *>(a));
  }
}

// ---- legendre_table ----

TEST(LegendreTable, KnownValues) {
  // Scale factors sqrt(l + 1/2) by degree. Degree 3 needs none, as its value at x = 0 is a zero.
  // Degree 4 there is (-3/4) * (-0.5) = 0.375, the other term being zero.
  const double s0 = std::sqrt(0.5), s1 = std::sqrt(1.5), s2 = std::sqrt(2.5), s4 = std::sqrt(4.5);
  const struct {
    std::vector<double> x;
    std::size_t L;
    // Column-major with one row per point: for two points and L = 2 it lists degree 0 at both
    // points, then degree 1 at both.
    std::vector<double> T;
  } cases[] = {
      {{0.5}, 3, {s0, s1 * 0.5, s2 * -0.125}},
      {{0.0}, 5, {s0, 0.0, s2 * -0.5, -0.0, s4 * 0.375}},  // (-2/3) 0 + 0 (-1/2) = -0
      {{0.3, -2.0}, 1, {s0, s0}},
      {{0.3, -2.0}, 2, {s0, s0, s1 * 0.3, s1 * -2.0}},
      {{}, 3, {}},  // no points
  };
  for (const auto &t : cases) {
    Result r = run(gg_entry_legendre_table,
                   {matrix(t.x.size(), 1, t.x), scalar(static_cast<double>(t.L))});
    ASSERT_FALSE(r.error) << *r.error;
    expectReal(r.outputs[0], t.x.size(), t.L, t.T);
    r.destroy();
  }
  // x = +-1: (+-1)^l sqrt(l + 1/2) to rounding
  Result r = run(gg_entry_legendre_table, {matrix(2, 1, {1.0, -1.0}), scalar(5)});
  const double *T = mxGetPr(r.outputs[0]);
  for (int l = 0; l < 5; ++l) {
    // With two rows, T[2 * l] is degree l at x = 1 and T[2 * l + 1] the same degree at x = -1. The
    // recurrence coefficients are rounded quotients, so this compares within a tolerance, not by
    // bits.
    EXPECT_NEAR(T[2 * l], std::sqrt(l + 0.5), 1e-15) << l;
    EXPECT_NEAR(T[2 * l + 1], (l % 2 ? -1 : 1) * std::sqrt(l + 0.5), 1e-15) << l;
  }
  r.destroy();
}

TEST(LegendreTable, MatchesReferenceBitForBit) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x;
  for (int k = 0; k < 60; ++k) x.push_back(u(rng));
  x.push_back(1.7);  // outside [-1, 1]: the same recurrence
  x.push_back(-3.0);
  const std::size_t m = x.size();
  // Two more columns that are never read, and an all-zero imaginary plane.
  std::vector<double> re = x, im(3 * m, 0.0);
  // The first m values stay the points and the 2 * m appended ones are 42, so reading past the
  // first column would give plainly different results.
  re.resize(3 * m, 42.0);
  Result r = run(gg_entry_legendre_table, {matrix(m, 3, re, im), scalar(25)});
  ASSERT_FALSE(r.error) << *r.error;
  expectReal(r.outputs[0], m, 25, legendreReference(x, 25));
  r.destroy();
}

// The row count sets the number of points, so a 1 by 3 array holds the single point 0.5, and 7 and
// 8 are unread columns.
TEST(LegendreTable, RowVectorGivesOnePoint) {
  Result r = run(gg_entry_legendre_table, {matrix(1, 3, {0.5, 7.0, 8.0}), scalar(3)});
  expectReal(r.outputs[0], 1, 3, legendreReference({0.5}, 3));
  r.destroy();
}

// ---- truncated_product ----

TEST(TruncatedProduct, WorkedExamples) {
  // In rows, A22 is (1 2), (3 4) and B23 is (5 6 7), (8 9 10), so the first column of C is 1*5 +
  // 2*8 = 21 and 3*5 + 4*8 = 47. L = 2 gives the same leading columns as L = 3.
  const Mat A22{2, 2, {1, 3, 2, 4}, {}}, B23{2, 3, {5, 8, 6, 9, 7, 10}, {}};
  // B21 has two rows, so just the first two columns of A23 take part: 1 + 2 = 3 and 4 + 5 = 9. Its
  // third column is surplus.
  const Mat A23{2, 3, {1, 4, 2, 5, 3, 6}, {}}, B21{2, 1, {1, 1}, {}};
  const struct {
    // References, so the matrices above must outlive the table.
    const Mat &A, &B;
    std::size_t L;
    std::vector<double> C;
  } cases[] = {
      {A22, B23, 2, {21, 47, 24, 54}},
      {A22, B23, 3, {21, 47, 24, 54, 27, 61}},
      {A23, B21, 1, {3, 9}},
  };
  for (const auto &t : cases) {
    Result r =
        run(gg_entry_truncated_product, {array(t.A), array(t.B), scalar(static_cast<double>(t.L))});
    ASSERT_FALSE(r.error) << *r.error;
    expectReal(r.outputs[0], 2, t.L, t.C);
    r.destroy();
  }
}

TEST(TruncatedProduct, MatchesReferenceBitForBit) {
  const struct {
    std::size_t mA, mB, L, surplus;
    bool complex;
  } cases[] = {{45, 38, 27, 0, false},
               {33, 50, 9, 4, false},
               {1, 64, 1, 2, false},
               {20, 0, 5, 0, false} /* B without rows: zeros */,
               {0, 7, 3, 1, false}};
  for (const auto &t : cases) {
    SCOPED_TRACE(t.mA * 1000 + t.mB);
    std::mt19937_64 rng(t.mA + 100 * t.mB);
    const Mat A = randomMat(t.mA, t.mB + t.surplus, rng, t.complex),
              B = randomMat(t.mB, t.L + t.surplus, rng, t.complex);
    Result r =
        run(gg_entry_truncated_product, {array(A), array(B), scalar(static_cast<double>(t.L))});
    ASSERT_FALSE(r.error) << *r.error;
    expectReal(r.outputs[0], t.mA, t.L, productReference(A, B, t.L));
    r.destroy();
  }
}

// ---- all three: valid inputs ----

mxArray *col(std::vector<double> v) { return matrix(v.size(), 1, v); }
// A 2 by 2 array of a chosen class, or a sparse one, for slots where the type must be refused.
mxArray *ofClass(mxClassID cls, bool sparse = false) {
  return standin::createArray(cls, 2, 2, false, sparse);
}

// Valid inputs of each entry (L = 2, room for L = 4), with slot `slot` replaced.
std::vector<mxArray *> pairedWith(int slot, mxArray *a) {
  // Here mP = 3, which sets the columns A and B need; w and c hold four elements. The vector owns
  // its arrays until they are handed to run.
  std::vector<mxArray *> v = {matrix(2, 3, {1, 2, 3, 4, 5, 6}),
                              matrix(1, 3, {1, 2, 3}),
                              matrix(3, 4, std::vector<double>(12, 1.5)),
                              scalar(2),
                              col({1, 2, 3, 4}),
                              matrix(4, 1, {1, 2, 3, 4}, {5, 6, 7, 8})};
  // A negative slot means no replacement and a is ignored. Otherwise the old array is destroyed
  // first, or it would leak and upset the live-array counts.
  if (slot >= 0) {
    mxDestroyArray(v[slot]);
    v[slot] = a;
  }
  return v;
}
std::vector<mxArray *> legendreWith(int slot, mxArray *a) {
  std::vector<mxArray *> v = {col({0.1, 0.2}), scalar(2)};
  // Unlike pairedWith, this has no value for "replace nothing": slot must be 0 or 1, and a becomes
  // part of the result.
  mxDestroyArray(v[slot]);
  v[slot] = a;
  return v;
}
std::vector<mxArray *> productWith(int slot, mxArray *a) {
  // A is 2 by 2 and B 2 by 4, so a replacement for A needs at least two columns to stay valid.
  // Slot must be 0, 1 or 2.
  std::vector<mxArray *> v = {matrix(2, 2, {1, 2, 3, 4}), matrix(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}),
                              scalar(2)};
  mxDestroyArray(v[slot]);
  v[slot] = a;
  return v;
}
std::vector<mxArray *> firstOf(std::vector<mxArray *> v, std::size_t n) {
  // The vector holds raw pointers, so the arrays cut off must be destroyed before resize drops
  // them.
  for (std::size_t k = n; k < v.size(); ++k) mxDestroyArray(v[k]);
  v.resize(n);
  return v;
}

// ---- all three: L and its truncation ----

const EntryFn PP = gg_entry_paired_products, LT = gg_entry_legendre_table,
              TP = gg_entry_truncated_product;

// Runs one entry on small valid inputs with the given L argument.
const struct {
  const char *name;
  // Takes over the L array, which goes into the input list and is gone after the call.
  std::function<Result(mxArray *L)> run;
  std::size_t rows;  // of the (first) output
} kEntries[] = {
    {"paired_products", [](mxArray *L) { return run(PP, pairedWith(3, L), 2); }, 2},
    {"legendre_table", [](mxArray *L) { return run(LT, legendreWith(1, L)); }, 2},
    {"truncated_product", [](mxArray *L) { return run(TP, productWith(2, L)); }, 2},
};

// A 1 by 1 array of a given class, for L arguments that are integer or logical.
mxArray *classScalar(mxClassID cls, double v) {
  mxArray *a = standin::createArray(cls, 1, 1);
  standin::values(a)[0] = v;
  return a;
}

TEST(Dense, ColumnCountTruncatesTowardZero) {
  const struct {
    // A factory, not an array: each case runs once for each entry, and each run uses up its L.
    std::function<mxArray *()> L;
    std::size_t cols;
  } cases[] = {{[] { return scalar(0.7); }, 0},
               {[] { return scalar(-0.7); }, 0},
               {[] { return scalar(2.9); }, 2},
               {[] { return scalar(-3); }, 0},
               {[] { return scalar(-2147483648.9); }, 0},
               {[] { return scalar(0); }, 0},
               {[] { return classScalar(mxINT32_CLASS, 3); }, 3},
               {[] { return classScalar(mxLOGICAL_CLASS, 1); }, 1},
               {[] {
                  // Reading the second element would give 4 columns instead of 1.
                  return matrix(1, 2, {1.9, 4});
                },
                1}};  // first element
  for (const auto &e : kEntries)
    for (const auto &t : cases) {
      Result r = e.run(t.L());
      // Runs the entry again with the count already truncated; both runs must agree in all
      // outputs. Truncation comes before the range check: -2147483648.9 becomes -2^31, which fits
      // 32 bits and then counts as no columns, whereas -2147483649 is refused in kBad.
      Result ref = e.run(scalar(static_cast<double>(t.cols)));
      ASSERT_FALSE(r.error) << e.name << ": " << *r.error;
      ASSERT_EQ(r.outputs.size(), ref.outputs.size());
      for (std::size_t o = 0; o < r.outputs.size(); ++o) {
        EXPECT_EQ(mxGetN(r.outputs[o]), t.cols) << e.name;
        EXPECT_EQ(values(r.outputs[o]), values(ref.outputs[o])) << e.name;
      }
      // The row count stays even when there are no columns, so L = 0 gives a 2 by 0 output.
      EXPECT_EQ(mxGetM(r.outputs[0]), e.rows) << e.name;
      r.destroy();
      ref.destroy();
    }
}

// ---- bad inputs ----

struct BadCase {
  EntryFn entry;
  const char *what;
  // A factory, so the arrays are made only after the test has taken its live count.
  std::function<std::vector<mxArray *>()> inputs;
  const char *message;  // expected substring
};

// Each row breaks valid inputs in one slot or so and names the message expected. Some break two
// rules and so fix the order of checks: the int32 A is 2 by 2, also too narrow for mP = 3, yet its
// type must be reported first.
const BadCase kBad[] = {
    {PP, "no arguments", [] { return firstOf(pairedWith(-1, nullptr), 0); },
     "argument A is missing; input format: [A, B, P, L, w, c]"},
    {PP, "five arguments", [] { return firstOf(pairedWith(-1, nullptr), 5); },
     "argument c is missing"},
    {PP, "A int32", [] { return pairedWith(0, ofClass(mxINT32_CLASS)); }, "A must be a full"},
    {PP, "B sparse", [] { return pairedWith(1, ofClass(mxDOUBLE_CLASS, true)); },
     "B must be a full"},
    {PP, "P int32", [] { return pairedWith(2, ofClass(mxINT32_CLASS)); }, "P must be a full"},
    {PP, "w cell", [] { return pairedWith(4, ofClass(mxCELL_CLASS)); }, "w must be a full"},
    {PP, "c char", [] { return pairedWith(5, ofClass(mxCHAR_CLASS)); }, "c must be a full"},
    {PP, "L char", [] { return pairedWith(3, ofClass(mxCHAR_CLASS)); },
     "L must be a real numeric scalar"},
    {PP, "L empty", [] { return pairedWith(3, matrix(0, 0, {})); },
     "L must be a real numeric scalar"},
    {PP, "L NaN", [] { return pairedWith(3, scalar(NAN)); }, "L must be a number"},
    {PP, "L Inf", [] { return pairedWith(3, scalar(INFINITY)); },
     "L = inf lies outside the 32-bit"},
    {PP, "L 2^31", [] { return pairedWith(3, scalar(2147483648.0)); }, "outside the 32-bit"},
    {PP, "L below -2^31", [] { return pairedWith(3, scalar(-2147483649.0)); },
     "outside the 32-bit"},
    {PP, "A narrower than mP",
     [] {
       return pairedWith(0, matrix(2, 2, {1, 2, 3, 4}));
     },
     "A must have at least 3 columns (the row count of P); it has 2"},
    {PP, "B narrower than mP", [] { return pairedWith(1, col({1})); },
     "B must have at least 3 columns"},
    {PP, "P narrower than L",
     [] {
       // Three rows keep mP at 3, so A and B still fit and the column count is the only fault.
       return pairedWith(2, col({1, 2, 3}));
     },
     "P must have at least 2 columns (L)"},
    {PP, "w shorter than L", [] { return pairedWith(4, scalar(1)); },
     "w must have at least L = 2 elements; it has 1"},
    {PP, "c shorter than L", [] { return pairedWith(5, matrix(1, 0, {})); },
     "c must have at least L = 2 elements"},
    {PP, "A rows beyond 32 bits", [] { return pairedWith(0, matrix(3000000000u, 0, {})); },
     "A has 3000000000 rows"},
    {PP, "X beyond 32 bits",
     [] {
       // 70000 x 40000 outputs from inputs without elements (mP = 0)
       std::vector<mxArray *> v = {matrix(70000, 0, {}), matrix(1, 0, {}),
                                   matrix(0, 40000, {}), scalar(40000),
                                   matrix(40000, 1, {}), matrix(40000, 1, {})};
       // Both dimensions fit 32 bits, but 70000 * 40000 = 2800000000 elements exceed 2147483647.
       return v;
     },
     "X would be 70000 x 40000"},
    {PP, "Y beyond 32 bits",
     [] {
       std::vector<mxArray *> v = {matrix(1, 0, {}), matrix(70000, 0, {}), matrix(0, 40000, {}),
                                   scalar(40000),    matrix(40000, 1, {}), matrix(40000, 1, {})};
       // A has one row, so X is just 1 x 40000 and passes; the size of Y is what must be refused.
       return v;
     },
     "Y would be 70000 x 40000"},
    {PP, "A 3-D", [] { return pairedWith(0, ndArray({2, 3, 2}, {})); },
     "A must be a 2-D array; it has 3 dimensions"},
    {PP, "B 3-D", [] { return pairedWith(1, ndArray({1, 3, 1, 2}, {})); },
     "B must be a 2-D array; it has 4 dimensions"},
    {PP, "P 3-D", [] { return pairedWith(2, ndArray({3, 2, 2}, {})); },
     "P must be a 2-D array; it has 3 dimensions"},
    {LT, "one argument", [] { return firstOf(legendreWith(0, col({0.1})), 1); },
     "argument L is missing; input format: [x, L]"},
    {LT, "x logical", [] { return legendreWith(0, ofClass(mxLOGICAL_CLASS)); }, "x must be a full"},
    {LT, "L NaN", [] { return legendreWith(1, scalar(NAN)); }, "L must be a number"},
    {LT, "x without columns", [] { return legendreWith(0, matrix(3, 0, {})); },
     "x must hold at least m = 3 points"},
    {LT, "T beyond 32 bits",
     [] {
       return std::vector<mxArray *>{matrix(70000, 1, {}), scalar(40000)};
     },
     "T would be 70000 x 40000"},
    {TP, "two arguments", [] { return firstOf(productWith(0, col({1})), 2); },
     "argument L is missing; input format: [A, B, L]"},
    {TP, "B logical", [] { return productWith(1, ofClass(mxLOGICAL_CLASS)); }, "B must be a full"},
    {TP, "L 1e10", [] { return productWith(2, scalar(1e10)); }, "L = 10000000000 lies outside"},
    {TP, "A narrower than mB",
     [] {
       return productWith(0, col({1, 2}));
     },
     "A must have at least 2 columns (the row count of B); it has 1"},
    {TP, "B narrower than L",
     [] {
       // Keeps two rows to match the columns of A, leaving one column against L = 2.
       return productWith(1, col({1, 2}));
     },
     "B must have at least 2 columns (L)"},
    {TP, "A 3-D", [] { return productWith(0, ndArray({2, 1, 2}, {})); },
     "A must be a 2-D array; it has 3 dimensions"},
    {TP, "B 3-D", [] { return productWith(1, ndArray({2, 2, 2}, {})); },
     "B must be a 2-D array; it has 3 dimensions"},
    {TP, "C beyond 32 bits",
     [] {
       std::vector<mxArray *> v = {matrix(70000, 0, {}), matrix(0, 40000, {}), scalar(40000)};
       return v;
     },
     "C would be 70000 x 40000"},
};

TEST(Dense, BadInputsRaiseClearErrors) {
  for (const BadCase &c : kBad) {
    const long live = standin::liveArrays();
    std::vector<mxArray *> in = c.inputs();
    Result r = run(c.entry, in);
    // Stops the whole test if no error came, since the next check dereferences r.error.
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_NE(r.error->find(c.message), std::string::npos) << c.what << ": " << *r.error;
    EXPECT_TRUE(r.outputs.empty()) << c.what;
    EXPECT_EQ(standin::liveArrays(), live) << c.what;  // nothing left behind
  }
}

TEST(Dense, ArraysReadByElementCountTakeAnyShape) {
  // w, c and x are read by element count, so their dimensions do not
  // matter: the same values in 3-D arrays give the same bits.
  const struct {
    const char *what;
    EntryFn entry;
    std::vector<mxArray *> (*plain)();
    std::vector<mxArray *> (*shaped)();
  } cases[] = {
      {"w and c 3-D", PP, [] { return pairedWith(-1, nullptr); },
       [] {
         // pairedWith replaces one slot, so w goes in here and c is swapped by hand below. Both
         // keep the values of the plain inputs.
         auto v = pairedWith(4, ndArray({1, 2, 2}, {1, 2, 3, 4}));
         mxDestroyArray(v[5]);
         v[5] = ndArray({2, 1, 2}, {1, 2, 3, 4}, {5, 6, 7, 8});
         return v;
       }},
      {"x 3-D", LT, [] { return legendreWith(0, col({0.1, -0.5, 0.9})); },
       [] { return legendreWith(0, ndArray({3, 1, 2}, {0.1, -0.5, 0.9, 7, 7, 7})); }},
  };
  for (const auto &c : cases) {
    const int outputs = c.entry == PP ? 2 : 1;
    Result ref = run(c.entry, c.plain(), outputs);
    Result r = run(c.entry, c.shaped(), outputs);
    ASSERT_FALSE(r.error) << c.what << ": " << *r.error;
    ASSERT_FALSE(ref.error) << c.what << ": " << *ref.error;
    ASSERT_EQ(r.outputs.size(), ref.outputs.size()) << c.what;
    for (std::size_t o = 0; o < r.outputs.size(); ++o)
      EXPECT_EQ(values(r.outputs[o]), values(ref.outputs[o])) << c.what;
    r.destroy();
    ref.destroy();
  }
}

TEST(Dense, UndersizedArraysAreFineWhenNothingIsRead) {
  // With no columns nothing is read; arrays without rows are never read.
  const struct {
    const char *what;
    EntryFn entry;
    std::function<std::vector<mxArray *>()> inputs;
    // Expected shape of the first output.
    std::size_t rows, cols;
  } ok[] = {
      {"L = 0, A too narrow", PP,
       [] {
         // A has one column where mP = 3 would need three; L = 0 makes that acceptable, and the
         // output still has the two rows of A.
         auto v = pairedWith(3, scalar(0));
         mxDestroyArray(v[0]);
         v[0] = col({1, 2});
         return v;
       },
       2, 0},
      {"mP = 0, P without columns", PP, [] { return pairedWith(2, matrix(0, 0, {})); }, 2, 2},
      {"A without rows or columns", PP, [] { return pairedWith(0, matrix(0, 0, {})); }, 0, 2},
      {"L = 0, x without columns", LT,
       [] {
         auto v = legendreWith(0, matrix(3, 0, {}));
         mxDestroyArray(v[1]);
         v[1] = scalar(0);
         return v;
       },
       3, 0},
      {"mB = 0, B without columns", TP, [] { return productWith(1, matrix(0, 0, {})); }, 2, 2},
  };
  for (const auto &t : ok) {
    Result r = run(t.entry, t.inputs());
    ASSERT_FALSE(r.error) << t.what << ": " << *r.error;
    EXPECT_EQ(mxGetM(r.outputs[0]), t.rows) << t.what;
    EXPECT_EQ(mxGetN(r.outputs[0]), t.cols) << t.what;
    // Outputs with elements come here from sums over no terms, so each value must be zero. Where a
    // dimension is 0 the loop has nothing to visit and the shape checks do the work.
    for (const cplx &v : values(r.outputs[0])) EXPECT_EQ(v, cplx(0)) << t.what;
    r.destroy();
  }
}

}  // namespace
