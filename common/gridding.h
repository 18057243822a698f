// What the two transforms share: row tables, kernel parameters, the
// reduction of coordinates into one period, the kernel table and the
// factorisation of a point's Gaussian weights, and the deconvolution factor.
// Everything here works on plain values and arrays; nothing touches a host.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/threads.h"

namespace gg {

// Literals of the kernel: pi squared and pi as the transforms use them (not
// the full-precision values; results depend on these exact doubles).
constexpr double kPiSquared = 9.86960440108936;
constexpr double kPi = 3.14159265358979;

// --- Row tables: rows separate zero-filled allocations, element [r][c]. ---
// Each returns null (with nothing left allocated) when memory runs out.
double **newMat(std::int32_t rows, std::int32_t cols);
float **newMat_s(std::int32_t rows, std::int32_t cols);
// Release rows 0 .. rows-1, then the pointer table; a null table is ignored.
void deleteMat(std::int32_t rows, double **table);
void deleteMat_s(std::int32_t rows, float **table);

// --- Kernel parameters derived from the caller's tolerance. ---
struct KernelParams {
  double eps;     // working tolerance, tol / 10 (default 1e-12)
  double tau;     // Gaussian rate in grid cells^-2
  std::int32_t w; // half-width of the window in grid cells
  bool single;    // grid in single precision (eps >= 1e-8, or eps NaN)
};
// Contract: when hasTol, 0 < tol < 10 gives a finite tau > 0 and a finite w.
KernelParams kernelParams(bool hasTol, double tol);

// Largest half-width a valid tolerance can produce (tol/10 at the smallest
// positive double gives w = 335); sizes are checked against it up front.
constexpr std::int32_t kMaxHalfWidth = 340;

// --- Coordinate reduction. ---
// Inline, so that the per-point loops of the entries keep several
// divisions in flight; the rare exact cases are out of line.

// Brings x into one period of length n: x - k*n with k = round(x/n + bias),
// halves rounded away from zero.  Defined for finite |x| < 2^52, n >= 1.
// q - 0.5 is q + (-0.5) in IEEE arithmetic, so the sign bit picks the
// addend without a branch on the (often random) sign of x; q = -0 gets
// -0.5 where q >= 0 would pick 0.5, and both truncate to k = 0.
inline double reducePeriodic(double x, std::int32_t n, double bias) {
  const double q = x / static_cast<double>(n) + bias;
  const std::int64_t k = static_cast<std::int64_t>(q + std::copysign(0.5, q));
  return x - static_cast<double>(k * static_cast<std::int64_t>(n));
}

namespace detail {
constexpr double kTwo52 = 4503599627370496.0;
// The exact residues behind reduceAdjoint and reduceForward, for x beyond
// 2^52 or a rounded result outside the period.
double reduceAdjointExact(double x, std::int32_t n);
double reduceForwardExact(double x, std::int32_t n);
}  // namespace detail

// The reduction the adjoint uses (bias 0): result in [-n/2, n/2] up to one
// rounding step, and exactly x mod n for any finite x, however large.
inline double reduceAdjoint(double x, std::int32_t n) {
  const double half = 0.5 * n;
  if (std::fabs(x) < detail::kTwo52) {
    const double r = reducePeriodic(x, n, 0.0);
    // Within one rounding step of the period: twice it truncates into [-n, n].
    if (r > -half - 0.5 && r < half + 0.5) return r;
  }
  return detail::reduceAdjointExact(x, n);
}

// The reduction the forward transform uses (bias 1e-12): result below n/2
// (n/2 itself maps to -n/2) and above -n/2 - 1/2, for any finite x.
// With `single`, the float of the result is below n/2 as well.
inline double reduceForward(double x, std::int32_t n, bool single) {
  const double half = 0.5 * n;
  if (std::fabs(x) < detail::kTwo52) {
    const double r = reducePeriodic(x, n, 1e-12);
    // Below the top of the period (a window at +n/2 would reach past the
    // padded grid) and, on the single path, so is its float.
    if (r > -half - 0.5 && r < half && !(single && static_cast<float>(r) >= static_cast<float>(half)))
      return r;
    // The top of the period is the same point as its bottom.
    if (r >= half - 0.5 && r <= half) return r - n;  // exact: within a factor of two
  }
  return detail::reduceForwardExact(x, n);
}

// Periods at which the single-precision kernels stay inside their tables:
// below 2^24 every half period is a float.  Larger sizes use double.
constexpr std::int32_t kSinglePrecisionMaxPeriod = (1 << 24) - 1;

// --- Deconvolution factor D(j, i) = exp((j^2/N2^2 + i^2/N1^2) pi^2 / (4 tau)).
// The column term i^2/N1^2 is formed once per column; fourTau = 4.0 * tau.
double deconvColumnTerm(std::int32_t i, std::int32_t n1);
double deconvFactor(std::int32_t j, std::int32_t n2, double columnTerm, double fourTau);

// Offset of the centre block in the shifted oversampled array: output row r
// (frequency r - floor(n/2)) sits at row r + blockOffset(n), so the zero
// frequency lands on index n.  Equal to n/2 for even n.
inline std::int32_t blockOffset(std::int32_t n) { return n - n / 2; }

// Visits the N2 x N1 centre block of the 2*N2 x 2*N1 shifted grid column by
// column, calling f(b, g, D): b the column-major index of block element
// (r, c), g the index of its grid element, D its deconvolution factor.
// With `rolled`, g indexes the grid before its shift instead: the element
// half a period further along both dimensions (the shift is its own
// inverse on an even grid).  In a threaded build the columns split across
// threads: f must only touch element b and element g.
template <typename F>
void forEachBlockElement(std::int32_t N1, std::int32_t N2, double tau, bool rolled, F f) {
  const std::int32_t M = 2 * N2, N = 2 * N1;
  const double fourTau = 4.0 * tau;
  const std::int32_t rowOffset = blockOffset(N2) + (rolled ? N2 : 0);
  const std::int32_t colOffset = blockOffset(N1) + (rolled ? N1 : 0);
  const std::int64_t columnsPerThread = (std::int64_t{1} << 15) / (N2 > 0 ? N2 : 1) + 1;
  threads::forRange(N1, columnsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int32_t c = static_cast<std::int32_t>(begin); c < end; ++c) {
      const double columnTerm = deconvColumnTerm(c - (N1 >> 1), N1);
      std::int32_t gc = c + colOffset;
      if (gc >= N) gc -= N;
      const std::ptrdiff_t g = static_cast<std::ptrdiff_t>(gc) * M;
      const std::ptrdiff_t b = static_cast<std::ptrdiff_t>(c) * N2;
      // Rows rowOffset .. rowOffset + N2 - 1 of the grid, taken mod M: one
      // run up to the last row, then one from the first.
      const std::int32_t first = M - rowOffset < N2 ? M - rowOffset : N2;
      for (std::int32_t r = 0; r < first; ++r)
        f(b + r, g + rowOffset + r, deconvFactor(r - N2 / 2, N2, columnTerm, fourTau));
      for (std::int32_t r = first; r < N2; ++r)
        f(b + r, g + (rowOffset + r - M), deconvFactor(r - N2 / 2, N2, columnTerm, fourTau));
    }
  });
}

namespace detail {

// Kernel table E[p][q] = exp((q'^2 + p'^2) * (-tau)), p' = p - w, q' = q - w.
void fillKernelTable(double **E, std::int32_t w, double tau);

// Per-point factors of the window weights (double precision): the weight of
// window cell (p, q) is (w0 * E[p][q]) * fb with fb running geometrically
// from eb0 * fa by eb1 along a row and fa from ea0 by ea1 down the rows.
struct PointFactors {
  std::int32_t ia, ib;  // grid positions truncated toward zero
  double w0, eb0, ea1, eb1, ea0;
};
PointFactors pointFactors(double xr, double xc, std::int32_t w, double tau);

// The same factors held in float, for the two single-precision kernels,
// which round in different places.
struct FloatFactors {
  std::int32_t ia, ib;
  float w0, eb0, ea1, eb1, ea0;
};
// Spreading: positions and products in float; each exponential in double
// from a widened argument, then rounded to float; tau stays a double.
FloatFactors spreadFloatFactors(double xr, double xc, std::int32_t w, double tau);
// Interpolation: everything in float with tauf = tau rounded to float, and
// single-precision exponentials.
FloatFactors interpFloatFactors(double xr, double xc, float wf, float tauf);

// Non-negative remainder, for periodic indices.
inline std::int32_t wrap(std::int32_t i, std::int32_t n) {
  std::int32_t r = i % n;
  return r < 0 ? r + n : r;
}

}  // namespace detail
}  // namespace gg
