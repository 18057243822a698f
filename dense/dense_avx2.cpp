// avx2 path (placeholder: the reference kernels until the vector code lands).
#include "dense/dense_paths.h"

#include "reference/reference.h"

namespace gg::detail {

void PairedProducts_avx2(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                         const double *A, const double *B, const double *P, const double *w,
                         const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  ref::PairedProducts(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable_avx2(std::int32_t m, std::int32_t L, const double *x, double *T) {
  ref::LegendreTable(m, L, x, T);
}

void TruncatedProduct_avx2(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                           const double *B, double *C) {
  ref::TruncatedProduct(mA, mB, L, A, B, C);
}

}  // namespace gg::detail
