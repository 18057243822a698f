// Compute kernels of the dense plug-ins, on plain column-major planes and
// 32-bit counts.  Every output element is written (columns first cleared,
// then accumulated in place); each sum runs over its inner index j from 0
// upwards, starting from zero, so results are reproducible to the bit.
// Element indices are formed in 64 bits.
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace gg {

// X (mA x L) with X(:, l) = w_l * A(:, 0..mP-1) * P(:, l), each term
// (w_l * A(k, j)) * P(j, l).  Unless Yre is null, also Y (mB x L, planes
// Yre, Yim) with Y(:, l) = g_l * w_l * B(:, 0..mP-1) * P(:, l), each term
// ((g_l * w_l) * B(k, j)) * P(j, l), where g_l is Re c_l for even l,
// i * Im c_l for odd l, and the whole c_l for l = L - 1.  cIm null: c real.
// Reads A and B over mP columns, P over L columns, w and c over L elements.
void PairedProducts(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim);

// T (m x L) with T(k, l) = sqrt(l + 0.5) * P_l(x_k): Bonnet's recurrence on
// the unscaled values, then one scaling pass.
void LegendreTable(std::int32_t m, std::int32_t L, const double *x, double *T);

// C (mA x L) = A(:, 0..mB-1) * B(:, 0..L-1); A has mA rows, B has mB rows.
void TruncatedProduct(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C);

// The same kernels on a given vector path (the three above use
// the family's simd::active path).  Every path gives the reference kernels' bits.
void PairedProducts(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t mP,
                    std::int32_t L, const double *A, const double *B, const double *P,
                    const double *w, const double *cRe, const double *cIm, double *X, double *Yre,
                    double *Yim);
void LegendreTable(simd::Path path, std::int32_t m, std::int32_t L, const double *x, double *T);
void TruncatedProduct(simd::Path path, std::int32_t mA, std::int32_t mB, std::int32_t L,
                      const double *A, const double *B, double *C);

}  // namespace gg
