// The tile and row kernels of the dense kernels, written once for every
// vector unit over the lane traits of simd/lanes.h.  Included only by the
// per-unit files (dense_<unit>.cpp), after their lanes header, so that
// everything here is compiled for that unit alone and has internal linkage.
//
// Every multiply and add is one lane operation with a fixed operand order:
// the product or term comes first, the partial sum second, as in the
// optimised reference kernels, so that where two NaNs meet the result does
// not hang on the compiler's choices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dense/dense_paths.h"
#include "simd/lanes.h"

#ifndef GG_UNIT_TARGET
#error "include the unit's lanes header before dense_tiles.h"
#endif

namespace gg::detail {
namespace {

// --- Product tiles: RV vectors of rows by NR columns. ---

// The accumulators of a tile: loaded from the columns, or +0.0 when first.
template <class A, int RV, int NR>
struct Accumulators {
  typename A::V c[RV][NR];
};

template <class A, int RV, int NR>
GG_UNIT_TARGET __attribute__((always_inline)) inline void startTile(
    Accumulators<A, RV, NR> &acc, double *const *dst, std::ptrdiff_t row, bool first) {
#pragma GCC unroll 16
  for (int n = 0; n < NR; ++n)
#pragma GCC unroll 4
    for (int r = 0; r < RV; ++r)
      acc.c[r][n] = first ? A::zero() : A::loadu(dst[n] + row + r * A::W);
}

template <class A, int RV, int NR>
GG_UNIT_TARGET __attribute__((always_inline)) inline void storeTile(
    const Accumulators<A, RV, NR> &acc, double *const *dst, std::ptrdiff_t row) {
#pragma GCC unroll 16
  for (int n = 0; n < NR; ++n)
#pragma GCC unroll 4
    for (int r = 0; r < RV; ++r) A::storeu(dst[n] + row + r * A::W, acc.c[r][n]);
}

// One j of a tile: sum = term + sum for every cell, term a * b (Scaled:
// (a * f) * b); Ap holds the j's RV * W left values, Bp its NR right values
// (kSplat copies each).
template <class A, int RV, int NR, bool Scaled>
GG_UNIT_TARGET __attribute__((always_inline)) inline void tileStep(
    Accumulators<A, RV, NR> &acc, const double *Ap, const double *Bp, const typename A::V *f) {
  typename A::V a[RV];
#pragma GCC unroll 4
  for (int r = 0; r < RV; ++r) a[r] = A::load(Ap + r * A::W);
#pragma GCC unroll 16
  for (int n = 0; n < NR; ++n) {
    const typename A::V b = A::loadSplat(Bp + n * A::kSplat);
#pragma GCC unroll 4
    for (int r = 0; r < RV; ++r) {
      const typename A::V left = Scaled ? A::mul(a[r], f[n]) : a[r];
      A::accumulate(acc.c[r][n], A::mul(left, b));
    }
  }
}

// The TileKernel::run of dense_paths.h; four j per pass with constant
// offsets (one pointer update per pass).
template <class A, int RV, int NR, bool Scaled>
GG_UNIT_TARGET void productTile(std::int32_t kc, const double *Ap, const double *Bp,
                                const double *f, double *const *dst, std::ptrdiff_t row,
                                bool first) {
  static_assert(NR <= kMaxTileColumns, "the frame holds at most kMaxTileColumns columns");
  constexpr int MR = RV * A::W, NB = NR * A::kSplat;
  Accumulators<A, RV, NR> acc;
  startTile(acc, dst, row, first);
  typename A::V fv[Scaled ? NR : 1];
  if (Scaled) {
#pragma GCC unroll 16
    for (int n = 0; n < NR; ++n) fv[n] = A::set1(f[n]);
  }
  std::int32_t j = 0;
  for (; j + 4 <= kc; j += 4) {
#pragma GCC unroll 4
    for (int u = 0; u < 4; ++u) tileStep<A, RV, NR, Scaled>(acc, Ap + u * MR, Bp + u * NB, fv);
    Ap += 4 * MR;
    Bp += 4 * NB;
  }
  for (; j < kc; ++j) {
    tileStep<A, RV, NR, Scaled>(acc, Ap, Bp, fv);
    Ap += MR;
    Bp += NB;
  }
  storeTile(acc, dst, row);
}

template <class A, int RV, int NR, bool Scaled>
constexpr TileKernel tileKernel() {
  return {RV * A::W, NR, A::kSplat, &productTile<A, RV, NR, Scaled>};
}

// --- Legendre rows. ---

// Runs of up to kRun points, every degree of a run before the next run:
// the two previous degrees wait in L1 buffers, and each degree's values go
// to T as one contiguous run through a staging buffer, whole aligned cache
// lines with non-temporal stores when `stream`, the partial lines at both
// ends with ordinary ones.
constexpr std::int32_t kRun = 512;
constexpr int kLine = 64 / sizeof(double);

// Writes stage[0 .. n-1] to col[0 .. n-1].
template <class A>
GG_UNIT_TARGET void putRun(const double *stage, std::int32_t n, double *col, bool stream) {
  constexpr int W = A::W;
  static_assert(kLine % W == 0, "whole vectors to a cache line");
  std::int32_t i = 0;
  if (stream) {
    const std::int32_t head = static_cast<std::int32_t>(
        ((64 - (reinterpret_cast<std::uintptr_t>(col) & 63)) & 63) / sizeof(double));
    if (head + kLine <= n) {
      for (; i < head; ++i) col[i] = stage[i];
      for (; i + kLine <= n; i += kLine)
#pragma GCC unroll 4
        for (int v = 0; v < kLine / W; ++v) A::stream(col + i + v * W, A::loadu(stage + i + v * W));
    }
  }
  for (; i + W <= n; i += W) A::storeu(col + i, A::loadu(stage + i));
  for (; i < n; ++i) col[i] = stage[i];
}

template <class A>
GG_UNIT_TARGET void legendreRun(std::int32_t k, std::int32_t n, std::int32_t m, std::int32_t L,
                                const double *x, const double *c, double *T, bool stream) {
  using V = typename A::V;
  constexpr int W = A::W;
  static_assert(W * sizeof(double) <= 64, "buffers aligned to the widest vector");
  alignas(64) double bufP[kRun + W], bufQ[kRun + W], stage[kRun + W];
  double *p = bufP, *q = bufQ;  // t_{l-2}, t_{l-1}
  const std::int32_t nv = n / W, tail = n - W * nv;
  {
    const V one = A::set1(1.0), v = A::mul(one, A::set1(c[2]));
    for (std::int32_t i = 0; i < nv + (tail > 0); ++i) {
      A::store(p + W * i, one);
      A::store(stage + W * i, v);
    }
    putRun<A>(stage, n, T + k, stream);
  }
  if (L < 2) return;
  {
    const V s = A::set1(c[5]);
    for (std::int32_t i = 0; i <= nv; ++i) {
      if (i == nv && tail == 0) break;
      const V xv = i < nv ? A::loadu(x + k + W * i) : A::loadFirst(x + k + W * i, tail);
      A::store(q + W * i, xv);
      A::store(stage + W * i, A::mul(xv, s));
    }
    putRun<A>(stage, n, T + std::ptrdiff_t(m) + k, stream);
  }
  for (std::int32_t l = 2; l < L; ++l) {
    const double *cl = c + 3 * std::ptrdiff_t(l);
    const V a = A::set1(cl[0]), b = A::set1(cl[1]), s = A::set1(cl[2]);
    for (std::int32_t i = 0; i < nv; ++i) {
      const V xv = A::loadu(x + k + W * i);
      const V u = A::add(A::mul(A::mul(xv, a), A::load(q + W * i)), A::mul(A::load(p + W * i), b));
      A::store(p + W * i, u);
      A::store(stage + W * i, A::mul(u, s));
    }
    if (tail > 0) {
      const V xv = A::loadFirst(x + k + W * nv, tail);
      const V u = A::add(A::mul(A::mul(xv, a), A::load(q + W * nv)), A::mul(A::load(p + W * nv), b));
      A::store(p + W * nv, u);
      A::store(stage + W * nv, A::mul(u, s));
    }
    putRun<A>(stage, n, T + std::ptrdiff_t(l) * m + k, stream);
    double *t = p;
    p = q;
    q = t;
  }
}

// The RowsKernel::run of dense_paths.h.
template <class A>
GG_UNIT_TARGET void legendreRows(std::int32_t k0, std::int32_t k1, std::int32_t m, std::int32_t L,
                                 const double *x, const double *c, double *T, bool stream) {
  for (std::int32_t k = k0, n; k < k1; k += n) {
    n = k1 - k < kRun ? k1 - k : kRun;
    legendreRun<A>(k, n, m, L, x, c, T, stream);
  }
  if (stream) A::streamFence();
}

// The unit's table: product tiles of PRV x PNR (plain) and SRV x SNR
// (scaled) vectors by columns.
template <class A, int PRV, int PNR, int SRV, int SNR>
constexpr DenseKernels denseKernels() {
  return {tileKernel<A, PRV, PNR, false>(), tileKernel<A, SRV, SNR, true>(),
          {64, &legendreRows<A>}};
}

}  // namespace
}  // namespace gg::detail
