// Spreading kernels of the adjoint transform: K samples at reduced
// positions are spread with a truncated Gaussian onto the periodic M x N
// oversampled grid, which is written, scaled by tau/pi, into two planes.
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace gg {

// Inputs:  M, N   grid rows (2*N2) and columns (2*N1), even, >= 2;
//          w      half-width (>= 0); any w works, the padding is folded
//                 back as often as the grid is narrower than the window;
//          K      sample count; xr, xc reduced second and first
//                 coordinates (K each), |x| within half a period (up to one
//                 rounding step) so that trunc(2x) lies in [-n, n];
//          tau    kernel rate; dRe, dIm sample values (dIm null: real).
// Outputs: outRe, outIm, M*N each, column-major; every element is written.
// Returns false (writing nothing) when its tables cannot be allocated.
bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm);

// Same interface; tables, sample values and per-sample arithmetic in float,
// exponentials in double.  Requires periods below 2^24 (N, M < 2^25).
bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm);

// The same kernels on a given vector path (the two above use
// the family's simd::active path).  Every path gives the reference kernels' bits.
bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm);
bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm);

}  // namespace gg
