// Interpolation kernels of the forward transform: the transformed M x N
// oversampled grid is extended periodically, and each of K points at a
// reduced position receives the Gaussian-weighted sum of the
// (2w+1) x (2w+1) grid values around it, scaled by tau/pi.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/simd.h"

namespace gg {

// Inputs:  M, N   grid rows (2*N2) and columns (2*N1), even, >= 2;
//          w      half-width (>= 0); any w works: padded cell [R][C] holds
//                 grid((R-w) mod M, (C-w) mod N), so windows wider than the
//                 grid wrap around it as often as needed;
//          K      point count; xr, xc reduced second and first coordinates
//                 (K each) with -n/2 - 1/2 < x < n/2, so that trunc(2x)
//                 lies in [-n, n-1] (n = M/2 for xr, N/2 for xc);
//          tau    kernel rate; gRe, gIm the grid, M*N each, column-major
//                 (gIm null: all zero).
// Outputs: tRe, tIm, K each: the value of point k at index k.  Each value
//          depends only on its own point, so the order of points is free.
// Returns false (writing nothing) when its tables cannot be allocated.
bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm);

// Same interface; padded grids, kernel table, per-point arithmetic and
// exponentials in float (tau rounded to float once); results widened.
// Additionally the floats of xr and xc must lie below n/2 (as the forward
// reduction guarantees on this path) and the periods below 2^24.
bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm);

// The same kernels on a given vector path (the two above use
// the family's simd::active path).  Every path gives the reference kernels' bits.
bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm);
bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                            std::int32_t K, const double *xr, const double *xc, double tau,
                            const double *gRe, const double *gIm, double *tRe, double *tIm);

// Batches: several grids interpolated at the same points.  The per-point
// factors of the window weights (six exponentials a point) are then
// computed once, by VprojFactors, into a buffer of VprojFactorBytes(K,
// single) bytes (aligned like a double), and handed to each call.  With
// the factors of the same w, K, xr, xc and tau, every call gives exactly
// the bits it gives without them.
std::size_t VprojFactorBytes(std::int32_t K, bool single);
void VprojFactors(std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                  bool single, void *factors);
bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm, const void *factors);
bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm, const void *factors);
bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm, const void *factors);
bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                            std::int32_t K, const double *xr, const double *xc, double tau,
                            const double *gRe, const double *gIm, double *tRe, double *tIm,
                            const void *factors);

}  // namespace gg
