// Dispatch of the dense kernels: the call's path picks a unit's table,
// whose kernels the blocked frame runs; the reference kernels run on the
// scalar path and when the frame's scratch cannot be had.
#include "dense/dense_kernels.h"

#include "dense/dense_blocked.h"
#include "dense/dense_paths.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::DenseKernels *kernelsOf(const DenseOptions &o) {
  static const simd::UnitTables<detail::DenseKernels> tables = GG_UNIT_TABLES(detail::kDense);
  return simd::tableFor(o.path.value_or(simd::active(simd::Family::dense)), tables);
}

}  // namespace

void PairedProducts(const PairedProductsCall &c, const DenseOptions &o) {
  const detail::DenseKernels *k = kernelsOf(o);
  if (k == nullptr ||
      !detail::blocked::pairedProducts(k->scaled, c.mA, c.mB, c.mP, c.L, c.A, c.B, c.P, c.w,
                                       c.cRe, c.cIm, c.X, c.Yre, c.Yim))
    ref::PairedProducts(c.mA, c.mB, c.mP, c.L, c.A, c.B, c.P, c.w, c.cRe, c.cIm, c.X, c.Yre,
                        c.Yim);
}

void LegendreTable(const LegendreTableCall &c, const DenseOptions &o) {
  const detail::DenseKernels *k = kernelsOf(o);
  if (k == nullptr || !detail::blocked::legendreTable(k->legendre, c.m, c.L, c.x, c.T))
    ref::LegendreTable(c.m, c.L, c.x, c.T);
}

void TruncatedProduct(const TruncatedProductCall &c, const DenseOptions &o) {
  const detail::DenseKernels *k = kernelsOf(o);
  if (k == nullptr || !detail::blocked::truncatedProduct(k->plain, c.mA, c.mB, c.L, c.A, c.B, c.C))
    ref::TruncatedProduct(c.mA, c.mB, c.L, c.A, c.B, c.C);
}

}  // namespace gg
