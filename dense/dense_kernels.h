// Compute kernels of the dense plug-ins, on plain column-major planes and
// 32-bit counts.  Every output element is written (columns first cleared,
// then accumulated in place); each sum runs over its inner index j from 0
// upwards, starting from zero, so results are reproducible to the bit.
// Element indices are formed in 64 bits.  Each kernel takes its call as
// one struct, and options naming the vector path (unset: the dense
// family's simd::active path; every path gives the reference kernels'
// bits).
#pragma once

#include <cstdint>
#include <optional>

#include "common/simd.h"

namespace gg {

struct DenseOptions {
  std::optional<simd::Path> path;
};

// X (mA x L) with X(:, l) = w_l * A(:, 0..mP-1) * P(:, l), each term
// (w_l * A(k, j)) * P(j, l).  Unless Yre is null, also Y (mB x L, planes
// Yre, Yim) with Y(:, l) = g_l * w_l * B(:, 0..mP-1) * P(:, l), each term
// ((g_l * w_l) * B(k, j)) * P(j, l), where g_l is Re c_l for even l,
// i * Im c_l for odd l, and the whole c_l for l = L - 1.  cIm null: c real.
// Reads A and B over mP columns, P over L columns, w and c over L elements.
struct PairedProductsCall {
  std::int32_t mA = 0, mB = 0, mP = 0, L = 0;
  const double *A = nullptr, *B = nullptr, *P = nullptr, *w = nullptr;
  const double *cRe = nullptr, *cIm = nullptr;
  double *X = nullptr, *Yre = nullptr, *Yim = nullptr;
};
void PairedProducts(const PairedProductsCall &c, const DenseOptions &o = {});

// T (m x L) with T(k, l) = sqrt(l + 0.5) * P_l(x_k): Bonnet's recurrence on
// the unscaled values, then one scaling pass.
struct LegendreTableCall {
  std::int32_t m = 0, L = 0;
  const double *x = nullptr;
  double *T = nullptr;
};
void LegendreTable(const LegendreTableCall &c, const DenseOptions &o = {});

// C (mA x L) = A(:, 0..mB-1) * B(:, 0..L-1); A has mA rows, B has mB rows.
struct TruncatedProductCall {
  std::int32_t mA = 0, mB = 0, L = 0;
  const double *A = nullptr, *B = nullptr;
  double *C = nullptr;
};
void TruncatedProduct(const TruncatedProductCall &c, const DenseOptions &o = {});

}  // namespace gg
