// The frame of the dense kernels' vector paths: blocked drivers around a
// unit's tile and row kernels (dense_paths.h), called by the dispatcher,
// dense_kernels.cpp.  The products sum each output over its inner index in
// increasing order from +0.0, one rounding per operation, whatever the
// blocking and the thread count (dense_blocked.cpp says how).
#pragma once

#include <cstdint>

#include "dense/dense_paths.h"

namespace gg::detail::blocked {

// C (mA x L) = A * B(:, 0 .. L-1) through the tile kernel k; false
// (nothing written) when scratch cannot be had.
bool truncatedProduct(const TileKernel &k, std::int32_t mA, std::int32_t mB, std::int32_t L,
                      const double *A, const double *B, double *C);

// X and, unless Yre is null, Y of the paired products through the tile
// kernel k (scaled products); false (possibly with X written) when scratch
// cannot be had.
bool pairedProducts(const TileKernel &k, std::int32_t mA, std::int32_t mB, std::int32_t mP,
                    std::int32_t L, const double *A, const double *B, const double *P,
                    const double *w, const double *cRe, const double *cIm, double *X,
                    double *Yre, double *Yim);

// T (m x L) of the Legendre table through the row kernel, rows split over
// threads; false (nothing written) when scratch cannot be had.
bool legendreTable(const RowsKernel &rows, std::int32_t m, std::int32_t L, const double *x,
                   double *T);

}  // namespace gg::detail::blocked
