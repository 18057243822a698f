// The vector paths of the dense kernels, one source file each
// (dense_sse2.cpp, dense_avx2.cpp).  Each has the contract of the kernel of
// the same name in dense_kernels.h and gives the reference kernels' bits;
// the avx2 functions may be called only where simd::supported(avx2).
// They use scratch memory of their own (packed panels, column tables) and
// run the reference kernel instead when it cannot be had; in a threaded
// build they split large calls over threads::forWork workers.
#pragma once

#include <cstdint>

namespace gg::detail {

void PairedProducts_sse2(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                         const double *A, const double *B, const double *P, const double *w,
                         const double *cRe, const double *cIm, double *X, double *Yre, double *Yim);
void LegendreTable_sse2(std::int32_t m, std::int32_t L, const double *x, double *T);
void TruncatedProduct_sse2(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                           const double *B, double *C);

void PairedProducts_avx2(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                         const double *A, const double *B, const double *P, const double *w,
                         const double *cRe, const double *cIm, double *X, double *Yre, double *Yim);
void LegendreTable_avx2(std::int32_t m, std::int32_t L, const double *x, double *T);
void TruncatedProduct_avx2(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                           const double *B, double *C);

}  // namespace gg::detail
