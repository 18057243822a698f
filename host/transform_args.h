// Argument reading shared by the two transform entries: the positions, the
// tolerance and the size of the oversampled grid.
#pragma once

#include <cstdint>

#include "binding.h"
#include "common/gridding.h"

namespace gg::host {

// xi1 and xi2 (the positions): full double arrays of K finite values each.
// Returns K; raises the fixed size message when their counts differ.
inline std::int32_t readPositions(const mxArray *xi1, const mxArray *xi2) {
  const std::int32_t K = count32(xi1, "xi1");
  const std::int32_t K2 = count32(xi2, "xi2");
  if (K != K2) fail("Inconsistent size of positions and data");
  requireDenseDouble(xi1, "xi1");
  requireDenseDouble(xi2, "xi2");
  return K;
}

inline void requireFinitePositions(const mxArray *xi1, const mxArray *xi2, std::int32_t K) {
  requireFinite(mxGetPr(xi1), K, "xi1");
  requireFinite(mxGetPr(xi2), K, "xi2");
}

// The optional tolerance: absent or [] gives the default; otherwise a
// finite number with 0 < tol < 10 (beyond that the kernel has no width).
inline KernelParams readTolerance(int nrhs, const mxArray *prhs[], int slot) {
  if (!isPresent(nrhs, prhs, slot)) return kernelParams(false, 0.0);
  const double tol = scalarValue(prhs[slot], "tol");
  if (!(std::isfinite(tol) && tol > 0.0 && tol < 10.0))
    fail("tol must be a finite number with 0 < tol < 10 (got %g)", tol);
  // Checked before the kernel parameters are derived: a tenth that
  // underflows to zero has no finite half-width.
  if (!(tol / 10.0 > 0.0)) fail("tol = %g is too small: tol/10 must be a positive double", tol);
  const KernelParams p = kernelParams(true, tol);
  if (p.w < 0 || p.w > kMaxHalfWidth)
    fail("tol = %g is too small: tol/10 must be a positive double", tol);
  return p;
}

// The oversampled grid 2*N2 x 2*N1 must be indexable with 32-bit integers.
inline void requireGridSize(std::int32_t n1, std::int32_t n2) {
  const std::int64_t cells = (2 * std::int64_t{n1}) * (2 * std::int64_t{n2});
  if (cells > kInt32Max)
    fail("N1 = %d and N2 = %d are too large: the 2*N2 x 2*N1 grid must have fewer than 2^31 "
         "elements", n1, n2);
}

// Single precision needs every half period to be a float.
inline bool useSinglePrecision(const KernelParams &p, std::int32_t n1, std::int32_t n2) {
  return p.single && n1 <= kSinglePrecisionMaxPeriod && n2 <= kSinglePrecisionMaxPeriod;
}

}  // namespace gg::host
