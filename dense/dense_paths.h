// The tile and row kernels of the dense kernels' vector units, one table
// per unit (dense_<unit>.cpp).  The dispatcher (dense_kernels.cpp) picks a
// table by path and hands its kernels to the frame (dense_blocked.h).  A
// table exists only where its unit's file is compiled (the architecture
// simd/units.h gives the unit), and may be used only where
// simd::supported().
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/simd.h"

namespace gg::detail {

// Most columns of any unit's tile.
constexpr std::int32_t kMaxTileColumns = 16;

// A tile kernel: run(kc, Ap, Bp, f, dst, row, first) adds the terms of kc
// consecutive j (packed left sliver Ap: MR values per j; packed right
// sliver Bp: NR * BDup values per j, each value BDup times; f: NR column
// factors, read by scaled kernels only) to the MR x NR tile at rows
// row .. row+MR-1 of the columns dst[0 .. NR-1], starting from +0.0 when
// first, else from the values stored there.  Plain term a * b, scaled term
// (a * f) * b; each added to the partial sum as term + sum.
struct TileKernel {
  using Fn = void (*)(std::int32_t kc, const double *Ap, const double *Bp, const double *f,
                      double *const *dst, std::ptrdiff_t row, bool first);
  std::int32_t MR, NR, BDup;
  Fn run;
};

// The Legendre rows: run(k0, k1, m, L, x, c, T, stream) fills rows
// k0 .. k1-1 of every column of T from the coefficients c (a_l, b_l, s_l
// per degree), with non-temporal stores of whole cache lines when stream:
//   t_l = ((x * a_l) * t_{l-1}) + (t_{l-2} * b_l),  T(k, l) = t_l * s_l.
// Callers split rows in multiples of `block`.
struct RowsKernel {
  using Fn = void (*)(std::int32_t k0, std::int32_t k1, std::int32_t m, std::int32_t L,
                      const double *x, const double *c, double *T, bool stream);
  std::int32_t block;
  Fn run;
};

struct DenseKernels {
  TileKernel plain;     // TruncatedProduct
  TileKernel scaled;    // PairedProducts
  RowsKernel legendre;  // LegendreTable
};

// kDense<Name> for each unit of simd/units.h.
GG_DECLARE_UNIT_TABLES(const DenseKernels kDense)

}  // namespace gg::detail
