// Spreading kernels of the adjoint transform: K samples at reduced
// positions are spread with a truncated Gaussian onto the periodic M x N
// oversampled grid, which is written, scaled by tau/pi, into two planes.
#pragma once

#include <cstddef>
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

// Batches: several sets of sample values at the same positions.  The
// per-sample factors of the window weights (six exponentials a sample and
// the window's place) are then computed once, by UprojFactors, into a
// buffer of UprojFactorBytes(K, single) bytes (aligned like a double), and
// handed to each call; `single` names the kernel that reads them
// (Uproj_single_prec).  With the factors of the same M, N, w, K, xr, xc and
// tau, every call gives exactly the bits it gives without them.
std::size_t UprojFactorBytes(std::int32_t K, bool single);
void UprojFactors(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                  const double *xr, const double *xc, double tau, bool single, void *factors);
bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm, const void *factors);
bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm, const void *factors);
bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm, const void *factors);
bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm,
                       const void *factors);

}  // namespace gg
