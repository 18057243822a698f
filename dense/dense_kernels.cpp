// Dispatch of the dense kernels to the path of this process.
#include "dense/dense_kernels.h"

#include "dense/dense_paths.h"
#include "reference/reference.h"

namespace gg {

void PairedProducts(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t mP,
                    std::int32_t L, const double *A, const double *B, const double *P,
                    const double *w, const double *cRe, const double *cIm, double *X, double *Yre,
                    double *Yim) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::PairedProducts_avx2(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
    case simd::Path::sse2:
      return detail::PairedProducts_sse2(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
#else
    default: break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  ref::PairedProducts(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable(simd::Path path, std::int32_t m, std::int32_t L, const double *x, double *T) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2: return detail::LegendreTable_avx2(m, L, x, T);
    case simd::Path::sse2: return detail::LegendreTable_sse2(m, L, x, T);
#else
    default: break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  ref::LegendreTable(m, L, x, T);
}

void TruncatedProduct(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t L,
                      const double *A, const double *B, double *C) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2: return detail::TruncatedProduct_avx2(mA, mB, L, A, B, C);
    case simd::Path::sse2: return detail::TruncatedProduct_sse2(mA, mB, L, A, B, C);
#else
    default: break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  ref::TruncatedProduct(mA, mB, L, A, B, C);
}

void PairedProducts(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  PairedProducts(simd::active(), mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable(std::int32_t m, std::int32_t L, const double *x, double *T) {
  LegendreTable(simd::active(), m, L, x, T);
}

void TruncatedProduct(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C) {
  TruncatedProduct(simd::active(), mA, mB, L, A, B, C);
}

}  // namespace gg
