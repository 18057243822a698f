// The vector paths of the interpolation kernels, one source file each
// (interp_sse2.cpp, interp_avx2.cpp).  Each has the contract of the kernel
// of the same name in interp.h and gives the reference kernels' bits; the
// avx2 functions may be called only where simd::supported(avx2).  `factors`
// is null or the per-point factors of interp.h's VprojFactors for the same
// points.
#pragma once

#include <cstdint>

namespace gg::detail {

bool Vproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
                double *tIm, const void *factors);
bool Vproj_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
                double *tIm, const void *factors);
bool Vproj_single_precision_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm, const void *factors);
bool Vproj_single_precision_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm, const void *factors);

}  // namespace gg::detail
