// Argument reading shared by the two transform entries: the positions, the
// tolerance and the size of the oversampled grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "binding.h"
#include "common/gridding.h"
#include "common/threads.h"

namespace gg::host {

// In a threaded build, the entries' per-point loops (sort keys, reduction,
// putting values back in order) split across threads in parts of at least
// this many points; their iterations are independent.
constexpr std::int64_t kPointsPerThread = std::int64_t{1} << 15;

// Smallest tolerance accepted.
constexpr double kMinTolerance = 1e-20;

// The accuracy figures the help texts of the transforms and the README
// state; tests/check_figures.sh fails when a text states other ones.
//
// The rounding error of the single-precision path, an upper bound of what
// scripts/accuracy measured against exact sums (10^4 points, four draws,
// sizes from 1 x 1 to 65536 wide: at most 1.3e-5 on small grids and
// 2.75e-8 per cell of the wider side): the largest relative error is up to
// max(kSinglePrecisionFloor, kCoordinateErrorPerCell * max(N1, N2)), or the
// double path's truncation error at the same tol when that is larger.
constexpr double kSinglePrecisionFloor = 2e-5;
constexpr double kCoordinateErrorPerCell = 3.5e-8;
// At tol >= 1 there is no accuracy: the largest error relative to the
// largest value, measured near tol = 10 (at 9.99).
constexpr double kErrorNearTolTen = 1.3e3;

// The three arrays a transform reads, checked for their class before
// anything is counted: full double or single arrays.
inline void requireTransformArrays(const mxArray *xi1, const mxArray *xi2, const mxArray *data) {
  requireFullReal(xi1, "xi1");
  requireFullReal(xi2, "xi2");
  requireFullReal(data, "data");
}

// What to pass instead of complex positions.
constexpr const char *kRealPositions =
    "real(k), imag(k) as xi1, xi2 for positions stored as k = xi1 + 1i*xi2";

// Whether positions look like a K x 2 trajectory (both coordinates in one
// array): a matrix of two columns and more than two rows.
inline bool looksLikeTrajectory(const mxArray *xi) {
  return mxGetNumberOfDimensions(xi) == 2 && mxGetN(xi) == 2 && mxGetM(xi) > 2;
}

inline void trajectoryHint(const mxArray *xi, char *out, std::size_t size) {
  std::snprintf(out, size, "; xi1 is a %llu x 2 array: pass the two columns of a K x 2 "
                "trajectory as xi1 = traj(:, 1), xi2 = traj(:, 2)",
                static_cast<unsigned long long>(mxGetM(xi)));
}

// xi1 and xi2 (the positions), of classes already checked: K real values
// each.  Returns K; raises the fixed size message, with the counts seen,
// when their counts differ.
inline std::int32_t readPositions(const mxArray *xi1, const mxArray *xi2) {
  const std::int32_t K = count32(xi1, "xi1");
  const std::int32_t K2 = count32(xi2, "xi2");
  if (K != K2) {
    char d1[96], d2[96], hint[200] = "";
    describeDims(xi1, d1, sizeof d1);
    describeDims(xi2, d2, sizeof d2);
    if (looksLikeTrajectory(xi1)) trajectoryHint(xi1, hint, sizeof hint);
    fail(Err::sizeMismatch, "Inconsistent size of positions and data: xi1 has %d elements "
         "(%s), xi2 has %d (%s)%s", K, d1, K2, d2, hint);
  }
  requireRealValues(xi1, K, "xi1", kRealPositions);
  requireRealValues(xi2, K, "xi2", kRealPositions);
  return K;
}

inline void requireFinitePositions(const mxArray *xi1, const mxArray *xi2, std::int32_t K) {
  requireFinite(xi1, K, "xi1");
  requireFinite(xi2, K, "xi2");
}

// The optional tolerance: absent or [] gives the default; otherwise one
// real finite number with 1e-20 <= tol < 10 (beyond 10 the kernel has no
// width; below 1e-20 the deconvolution factor, growing like
// (tol/10)^(-1/4), magnifies double rounding beyond what the default
// gives).  `hint` (or null) is added to the message of a tol out of range.
inline KernelParams readTolerance(int nrhs, const mxArray *prhs[], int slot,
                                  const char *hint = nullptr) {
  if (!isPresent(nrhs, prhs, slot)) return kernelParams(false, 0.0);
  const double tol = numericScalar(prhs[slot], "tol");
  if (!(std::isfinite(tol) && tol > 0.0 && tol < 10.0))
    fail(Err::badTol, "tol must be a finite number with 0 < tol < 10 (got %g)%s", tol,
         hint ? hint : "");
  if (tol < kMinTolerance)
    fail(Err::badTol, "tol = %g is below 1e-20: double precision cannot deliver more than about 1e-13; "
         "results would be less accurate than at the default", tol);
  return kernelParams(true, tol);
}

// The oversampled grid 2*N2 x 2*N1 must be indexable with 32-bit integers.
inline void requireGridSize(std::int32_t n1, std::int32_t n2) {
  const std::int64_t cells = (2 * std::int64_t{n1}) * (2 * std::int64_t{n2});
  if (cells > kInt32Max)
    fail(Err::tooLarge, "N1 = %d and N2 = %d are too large: the 2*N2 x 2*N1 grid must have fewer than 2^31 "
         "elements", n1, n2);
}

// Largest magnitude the single-precision kernels carry: within
// [2^-64, 2^64] the samples, their products with the Gaussian weights and
// the deconvolution factor stay normal floats.
constexpr double kSinglePrecisionMinMagnitude = 0x1p-64;
constexpr double kSinglePrecisionMaxMagnitude = 0x1p64;

// Whether floats can carry the samples: the largest magnitude over both
// parts of `n` samples (re[k * step], im[k * step]; im null: real) lies
// in [2^-64, 2^64].  Samples
// with a NaN or an infinity, or with no nonzero value, count as carried: the
// FFT spreads a non-finite value over the whole result on either path, and
// zeros are exact on both, so those keep the choice the tolerance makes.
inline bool floatsCarry(const double *re, const double *im, std::int64_t n,
                        std::ptrdiff_t step = 1) {
  const double *planes[2] = {re, im};
  // The largest magnitude, and whether any is not finite, part by part (on
  // threads in a threaded build); a maximum is the same in any order.
  constexpr int kMaxParts = 256;
  double largestOf[kMaxParts] = {};
  bool finiteOf[kMaxParts];
  const int parts = std::min(threads::forWork(n, std::int64_t{1} << 16), kMaxParts);
  threads::run(parts, [&](int part, int count) {
    const std::int64_t begin = n * part / count, end = n * (part + 1) / count;
    double largest = 0.0;
    bool finite = true;
    for (const double *plane : planes) {
      if (plane == nullptr) continue;
      for (std::int64_t k = begin; k < end; ++k) {
        const double m = std::fabs(plane[k * step]);
        finite &= std::isfinite(m);
        if (m > largest) largest = m;
      }
    }
    largestOf[part] = largest;
    finiteOf[part] = finite;
  });
  double largest = 0.0;
  for (int part = 0; part < parts; ++part) {
    if (!finiteOf[part]) return true;
    if (largestOf[part] > largest) largest = largestOf[part];
  }
  return largest == 0.0 ||
         (largest >= kSinglePrecisionMinMagnitude && largest <= kSinglePrecisionMaxMagnitude);
}

// The same for a dense double array (of any class checked before: its
// planes as doubles).
inline bool floatsCarry(const mxArray *samples) {
  const ConstValues v = doubleValues(samples);
  return floatsCarry(v.re, v.im, elementCount(samples), v.step);
}

// Expected largest relative error the float rounding gives on an N2 x N1
// grid: a floor, and the rounding of the float coordinates, which grows
// with the wider side.
inline double singlePrecisionRounding(std::int32_t n1, std::int32_t n2) {
  const double growth = kCoordinateErrorPerCell * (n1 > n2 ? n1 : n2);
  return growth > kSinglePrecisionFloor ? growth : kSinglePrecisionFloor;
}

// The path of a transform of the n samples v (v.im null: real): single precision when the tolerance allows it, every half period
// is a float and floats carry the samples; double otherwise.  Taking the
// single path where its expected error is ten times tol or more (tol at or
// below 2e-6 on any grid), or at tol >= 1 (no accuracy at all), raises the
// warning gaussgrid:<module>:singlePrecisionAccuracy when `warn` is set,
// once per module load (results are the same either way).  The entries
// call it with `warn` on the double copies of single arguments, which are
// host arrays: a host that turns the warning into an error reclaims them.
inline bool useSinglePrecision(const KernelParams &p, std::int32_t n1, std::int32_t n2,
                               const ConstValues &v, std::int64_t n, bool warn = true) {
  const bool single = p.single && n1 <= kSinglePrecisionMaxPeriod &&
                      n2 <= kSinglePrecisionMaxPeriod && floatsCarry(v.re, v.im, n, v.step);
  if (!single || !warn) return single;
  const double tol = 10.0 * p.eps;
  const double expected = singlePrecisionRounding(n1, n2);
  if (tol >= 1.0)
    warnOnce("singlePrecisionAccuracy",
             "tol = %g is 1 or more and gives no accuracy: errors reach %.1e times the largest "
             "value near tol = 10; a tol below 1 bounds them, and a tol below 1e-7 selects "
             "double precision",
             tol, kErrorNearTolTen);
  else if (expected >= 10.0 * tol)
    warnOnce("singlePrecisionAccuracy",
             "tol = %g on a %d x %d grid takes the single-precision path, whose error "
             "is up to %.1e; a tol below 1e-7 selects double precision",
             tol, n2, n1, expected);
  return true;
}

}  // namespace gg::host
