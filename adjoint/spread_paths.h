// The vector paths of the spreading kernels, one source file each
// (spread_sse2.cpp, spread_avx2.cpp).  Each has the contract of the kernel
// of the same name in spread.h and gives the reference kernels' bits; the
// avx2 functions may be called only where simd::supported(avx2).  `factors`
// is null or the per-sample factors of spread.h's UprojFactors for the same
// samples.
#pragma once

#include <cstdint>

namespace gg::detail {

bool Uproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
                double *outIm, const void *factors);
bool Uproj_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
                double *outIm, const void *factors);
bool Uproj_single_prec_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *dRe,
                            const double *dIm, double *outRe, double *outIm, const void *factors);
bool Uproj_single_prec_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *dRe,
                            const double *dIm, double *outRe, double *outIm, const void *factors);

}  // namespace gg::detail
