// The window sums of the interpolation kernels, written once for every
// vector unit over the lane traits of simd/lanes.h.  Included only by the
// per-unit files (interp_<unit>.cpp), after their lanes header, so that
// everything here is compiled for that unit alone and has internal linkage.
//
// One vector lane per point: each lane carries its own factors, its own fa
// and fb chains and its own sums, and takes its window's cells in the
// reference order, so every lane computes exactly its point's scalar sum.
// Two groups of lanes run side by side, each hiding the other's multiply
// and add latency.  A lane's cells come from contiguous loads of its window
// row (kColumns elements: kColumns real cells, or kColumns / 2 complex
// ones), transposed so that one register holds the same element of every
// lane.  The last loads of a row may read up to kColumns - 1 elements past
// the window, within the grid's slack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "forward/interp_paths.h"
#include "forward/interp_tables.h"

#ifndef GG_UNIT_TARGET
#error "include the unit's lanes header before interp_sums.h"
#endif

namespace gg::detail {
namespace {

// One window cell for every lane of a group: v = (w0 * E[p][q]) * fb, the
// sums grow by v times the lane's cell (sum first), fb moves on by eb1.
template <class A, bool kComplex>
GG_UNIT_TARGET __attribute__((always_inline)) inline void term(
    typename A::V w0, typename A::V e, typename A::V &fb, typename A::V eb1, typename A::V &sRe,
    typename A::V &sIm, const typename A::V *cell) {
  const typename A::V v = A::mul(A::mul(w0, e), fb);
  sRe = A::add(sRe, A::mul(v, cell[0]));
  if (kComplex) sIm = A::add(sIm, A::mul(v, cell[1]));
  fb = A::mul(fb, eb1);
}

// Window sums of the G groups of W points from block index `first`.
template <class A, int G, bool kComplex>
GG_UNIT_TARGET void sumGroups(const interp::Grid<typename A::T> &g,
                              interp::Block<typename A::T> &b, int first) {
  using T = typename A::T;
  using V = typename A::V;
  constexpr int W = A::W, C = A::kColumns;
  constexpr int elems = kComplex ? 2 : 1;  // elements per cell
  constexpr int per = C / elems;           // cells per load
  static_assert(C - 1 <= interp::kSlack, "the last loads stay within the grid's slack");
  static_assert(interp::kBlock % (2 * W) == 0, "a block holds whole pairs of groups");
  static_assert(alignof(interp::Block<T>) >= W * sizeof(T), "a block's factors load as vectors");
  const std::int32_t L = g.L;
  const std::ptrdiff_t stride = g.rowStride;
  V w0[G], eb0[G], ea1[G], eb1[G], fa[G], sRe[G], sIm[G];
  const T *row[G][W];
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    const int j = first + W * i;
    w0[i] = A::load(b.w0 + j);
    eb0[i] = A::load(b.eb0 + j);
    ea1[i] = A::load(b.ea1 + j);
    eb1[i] = A::load(b.eb1 + j);
    fa[i] = A::load(b.ea0 + j);
    sRe[i] = A::zero();
    sIm[i] = A::zero();
    for (int l = 0; l < W; ++l) row[i][l] = g.cells + b.origin[j + l];
  }
  for (std::int32_t p = 0; p < L; ++p) {
    V fb[G];
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) fb[i] = A::mul(eb0[i], fa[i]);
    const T *E = g.E + static_cast<std::ptrdiff_t>(p) * L;
    std::int32_t q = 0;
    for (; q + per <= L; q += per) {
      V e[per];
#pragma GCC unroll 4
      for (int c = 0; c < per; ++c) e[c] = A::set1(E[q + c]);
#pragma GCC unroll 2
      for (int i = 0; i < G; ++i) {
        V col[C];
        A::columns(row[i], elems * q, col);
#pragma GCC unroll 4
        for (int c = 0; c < per; ++c)
          term<A, kComplex>(w0[i], e[c], fb[i], eb1[i], sRe[i], sIm[i], col + elems * c);
      }
    }
    const std::int32_t left = L - q;
    if (left > 0) {
#pragma GCC unroll 2
      for (int i = 0; i < G; ++i) {
        V col[C];
        A::columns(row[i], elems * q, col);
#pragma GCC unroll 4
        for (int c = 0; c < per - 1; ++c)
          if (c < left)
            term<A, kComplex>(w0[i], A::set1(E[q + c]), fb[i], eb1[i], sRe[i], sIm[i],
                              col + elems * c);
      }
    }
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) {
      fa[i] = A::mul(fa[i], ea1[i]);
      for (int l = 0; l < W; ++l) row[i][l] += stride;
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    A::store(b.sRe + first + W * i, sRe[i]);
    if (kComplex) A::store(b.sIm + first + W * i, sIm[i]);
  }
}

// The WindowSums of interp_tables.h for lane type A.
template <class A>
GG_UNIT_TARGET void windowSums(const interp::Grid<typename A::T> &g,
                               interp::Block<typename A::T> &b) {
  constexpr int W = A::W;
  int i = 0;
  if (g.complex) {
    for (; i + 2 * W <= b.count; i += 2 * W) sumGroups<A, 2, true>(g, b, i);
    if (i < b.count) sumGroups<A, 1, true>(g, b, i);
  } else {
    for (; i + 2 * W <= b.count; i += 2 * W) sumGroups<A, 2, false>(g, b, i);
    if (i < b.count) sumGroups<A, 1, false>(g, b, i);
  }
}

// The unit's table: double and float lanes A64, A32.
template <class A64, class A32>
constexpr InterpKernels interpKernels() {
  return {A64::W, &windowSums<A64>, A32::W, &windowSums<A32>};
}

}  // namespace
}  // namespace gg::detail
