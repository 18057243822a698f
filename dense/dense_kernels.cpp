// Dispatch of the dense kernels: the family's path picks a unit's table,
// whose kernels the blocked frame runs; the reference kernels run on the
// scalar path and when the frame's scratch cannot be had.
#include "dense/dense_kernels.h"

#include "dense/dense_blocked.h"
#include "dense/dense_paths.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::DenseKernels *kernelsOf(simd::Path p) {
  static const simd::UnitTables<detail::DenseKernels> tables = GG_UNIT_TABLES(detail::kDense);
  return simd::tableFor(p, tables);
}

}  // namespace

void PairedProducts(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t mP,
                    std::int32_t L, const double *A, const double *B, const double *P,
                    const double *w, const double *cRe, const double *cIm, double *X, double *Yre,
                    double *Yim) {
  const detail::DenseKernels *k = kernelsOf(path);
  if (k == nullptr || !detail::blocked::pairedProducts(k->scaled, mA, mB, mP, L, A, B, P, w, cRe,
                                                       cIm, X, Yre, Yim))
    ref::PairedProducts(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable(simd::Path path, std::int32_t m, std::int32_t L, const double *x, double *T) {
  const detail::DenseKernels *k = kernelsOf(path);
  if (k == nullptr || !detail::blocked::legendreTable(k->legendre, m, L, x, T))
    ref::LegendreTable(m, L, x, T);
}

void TruncatedProduct(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t L,
                      const double *A, const double *B, double *C) {
  const detail::DenseKernels *k = kernelsOf(path);
  if (k == nullptr || !detail::blocked::truncatedProduct(k->plain, mA, mB, L, A, B, C))
    ref::TruncatedProduct(mA, mB, L, A, B, C);
}

void PairedProducts(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  PairedProducts(simd::active(simd::Family::dense), mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre,
                 Yim);
}

void LegendreTable(std::int32_t m, std::int32_t L, const double *x, double *T) {
  LegendreTable(simd::active(simd::Family::dense), m, L, x, T);
}

void TruncatedProduct(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C) {
  TruncatedProduct(simd::active(simd::Family::dense), mA, mB, L, A, B, C);
}

}  // namespace gg
