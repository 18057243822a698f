// The window loop of the spreading kernels, written once for every vector
// unit over the lane traits of simd/lanes.h.  Included only by the per-unit
// files (spread_<unit>.cpp), after their lanes header, so that everything
// here is compiled for that unit alone and has internal linkage.
//
// Layout of the work: one lane per window row p, W rows to a vector, at
// most four vectors in one sweep over the window's columns q.  Each lane
// runs its row's own fb chain (fb = eb0 * fa_p, then fb = fb * eb1 per
// column), so every cell gets the reference's operations in the reference's
// order; the fa_p come from the serial fa chain, computed first.  A window
// column is contiguous in the column-major plane.  When the last vector has
// one row, it loads and stores that row's cell alone; otherwise its lanes
// past the window's last row are masked: the unit leaves the cells below the
// window untouched, or reads them and writes back what it read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"
#include "simd/lanes.h"

#ifndef GG_UNIT_TARGET
#error "include the unit's lanes header before spread_window.h"
#endif

namespace gg::detail {
namespace {

// How the last vector of a sweep meets the window's end: it is full, has
// one row, or has the rows of mask `tail`.
enum class Tail { none, one, masked };

template <class A, Tail tailKind>
GG_UNIT_TARGET __attribute__((always_inline)) inline typename A::V loadCells(
    const typename A::T *p, typename A::M tail) {
  if (tailKind == Tail::one) return A::loadOne(p);
  if (tailKind == Tail::masked) return A::loadMasked(p, tail);
  return A::loadu(p);
}

template <class A, Tail tailKind>
GG_UNIT_TARGET __attribute__((always_inline)) inline void storeCells(
    typename A::T *p, typename A::V updated, typename A::V old, typename A::M tail) {
  if (tailKind == Tail::one)
    A::storeOne(p, updated);
  else if (tailKind == Tail::masked)
    A::storeMasked(p, tail, updated, old);
  else
    A::storeu(p, updated);
}

// One sweep: NV vectors of rows starting at window row p0, over window
// columns q0 .. q1-1, the last vector ending as tailKind says.  cre / cim
// point at row R0 + p0 of column C0, e at element p0 of E's row 0, fa at
// fa_{p0}.
template <class A, int NV, Tail tailKind, bool Complex>
GG_UNIT_TARGET __attribute__((always_inline)) inline void sweep(
    typename A::T *cre, typename A::T *cim, std::ptrdiff_t stride, const typename A::T *e,
    std::ptrdiff_t Elead, const typename A::T *fa, std::int32_t q0, std::int32_t q1,
    const spreading::Sample<typename A::T> &f, typename A::T re, typename A::T im,
    typename A::M tail) {
  using V = typename A::V;
  constexpr int W = A::W;
  const V eb0 = A::set1(f.eb0), eb1 = A::set1(f.eb1), w0 = A::set1(f.w0);
  const V vre = A::set1(re), vim = A::set1(im);
  V fb[NV];
#pragma GCC unroll 4
  for (int j = 0; j < NV; ++j) fb[j] = A::mul(eb0, A::load(fa + j * W));
  // Columns left of the band: only the chain advances.
  for (std::int32_t q = 0; q < q0; ++q) {
#pragma GCC unroll 4
    for (int j = 0; j < NV; ++j) fb[j] = A::mul(fb[j], eb1);
  }
  cre += q0 * stride;
  if (Complex) cim += q0 * stride;
  e += q0 * Elead;
  for (std::int32_t q = q0; q < q1; ++q) {
#pragma GCC unroll 4
    for (int j = 0; j < NV; ++j) {
      const V v = A::mul(A::mul(w0, A::load(e + j * W)), fb[j]);
      if (j < NV - 1) {
        const V oldRe = A::loadu(cre + j * W);
        A::storeu(cre + j * W, A::addAny(oldRe, A::mul(v, vre)));
        if (Complex) {
          const V oldIm = A::loadu(cim + j * W);
          A::storeu(cim + j * W, A::addAny(oldIm, A::mul(v, vim)));
        }
      } else {
        const V oldRe = loadCells<A, tailKind>(cre + j * W, tail);
        storeCells<A, tailKind>(cre + j * W, A::addAny(oldRe, A::mul(v, vre)), oldRe, tail);
        if (Complex) {
          const V oldIm = loadCells<A, tailKind>(cim + j * W, tail);
          storeCells<A, tailKind>(cim + j * W, A::addAny(oldIm, A::mul(v, vim)), oldIm, tail);
        }
      }
      fb[j] = A::mul(fb[j], eb1);
    }
    cre += stride;
    if (Complex) cim += stride;
    e += Elead;
  }
}

template <class A, int NV, bool Complex>
GG_UNIT_TARGET __attribute__((always_inline)) inline void lastSweep(
    Tail tailKind, typename A::T *cre, typename A::T *cim, std::ptrdiff_t stride,
    const typename A::T *e, std::ptrdiff_t Elead, const typename A::T *fa, std::int32_t q0,
    std::int32_t q1, const spreading::Sample<typename A::T> &f, typename A::T re,
    typename A::T im, typename A::M mask) {
  switch (tailKind) {
    case Tail::none:
      sweep<A, NV, Tail::none, Complex>(cre, cim, stride, e, Elead, fa, q0, q1, f, re, im, mask);
      break;
    case Tail::one:
      sweep<A, NV, Tail::one, Complex>(cre, cim, stride, e, Elead, fa, q0, q1, f, re, im, mask);
      break;
    case Tail::masked:
      sweep<A, NV, Tail::masked, Complex>(cre, cim, stride, e, Elead, fa, q0, q1, f, re, im, mask);
      break;
  }
}

// The WindowKernel of spread_grid.h for lane type A.
template <class A, bool Complex>
GG_UNIT_TARGET void spreadWindows(const spreading::Plan<typename A::T> &plan,
                                    const spreading::Sample<typename A::T> *s, std::size_t count,
                                    std::int32_t cLo, std::int32_t cHi, typename A::T *fa) {
  using T = typename A::T;
  constexpr int W = A::W;
  const std::int32_t L = plan.L;
  const int vectors = (L + W - 1) / W;
  const int lastLanes = L - (vectors - 1) * W;
  const Tail tail = lastLanes == W ? Tail::none : lastLanes == 1 ? Tail::one : Tail::masked;
  const typename A::M mask = A::firstLanes(lastLanes);
  const std::ptrdiff_t stride = plan.stride, Elead = plan.Elead;
  // The fa chain of a window is L dependent products: it is computed one
  // window ahead, into the other half of the scratch, so that it runs while
  // the cells of the window before are updated.
  auto inBand = [&](std::size_t i) { return cLo - s[i].C0 < L && cHi - s[i].C0 > 0; };
  auto chain = [&](const spreading::Sample<T> &f, T *to) {
    T a = f.ea0;
    for (std::int32_t p = 0; p < L; ++p) {
      to[p] = a;
      a = a * f.ea1;
    }
  };
  T *faNext = fa + Elead;
  std::size_t i = 0;
  while (i < count && !inBand(i)) ++i;
  if (i < count) chain(s[i], fa);
  while (i < count) {
    const spreading::Sample<T> &f = s[i];
    std::size_t next = i + 1;
    while (next < count && !inBand(next)) ++next;
    if (next < count) chain(s[next], faNext);
    std::int32_t q0 = cLo - f.C0, q1 = cHi - f.C0;
    if (q0 < 0) q0 = 0;
    if (q1 > L) q1 = L;
    const T re = f.re, im = f.im;
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(f.C0) * stride + f.R0;
    T *cre = plan.re + origin;
    T *cim = Complex ? plan.im + origin : nullptr;
    int v = 0;
    for (; vectors - v > 4; v += 4)
      sweep<A, 4, Tail::none, Complex>(cre + v * W, Complex ? cim + v * W : nullptr, stride,
                                       plan.E + v * W, Elead, fa + v * W, q0, q1, f, re, im,
                                       mask);
    T *r = cre + v * W;
    T *m = Complex ? cim + v * W : nullptr;
    const T *e = plan.E + v * W;
    const T *a0 = fa + v * W;
    switch (vectors - v) {
      case 1:
        lastSweep<A, 1, Complex>(tail, r, m, stride, e, Elead, a0, q0, q1, f, re, im, mask);
        break;
      case 2:
        lastSweep<A, 2, Complex>(tail, r, m, stride, e, Elead, a0, q0, q1, f, re, im, mask);
        break;
      case 3:
        lastSweep<A, 3, Complex>(tail, r, m, stride, e, Elead, a0, q0, q1, f, re, im, mask);
        break;
      default:
        lastSweep<A, 4, Complex>(tail, r, m, stride, e, Elead, a0, q0, q1, f, re, im, mask);
        break;
    }
    T *const done = fa;
    fa = faNext;
    faNext = done;
    i = next;
  }
}

// The path's kernel: complex samples when the plan has an imaginary plane.
template <class A>
GG_UNIT_TARGET void spreadAny(const spreading::Plan<typename A::T> &plan,
                                const spreading::Sample<typename A::T> *s, std::size_t count,
                                std::int32_t cLo, std::int32_t cHi, typename A::T *scratch) {
  if (plan.im != nullptr)
    spreadWindows<A, true>(plan, s, count, cLo, cHi, scratch);
  else
    spreadWindows<A, false>(plan, s, count, cLo, cHi, scratch);
}

// The unit's table: double and float lanes A64, A32.
template <class A64, class A32>
constexpr SpreadKernels spreadKernels() {
  static_assert(A64::W * sizeof(double) <= simd::kWidestVector &&
                    A32::W * sizeof(float) <= simd::kWidestVector,
                "the grid's slack and alignment hold one vector of the widest unit");
  return {&spreadAny<A64>, &spreadAny<A32>};
}

}  // namespace
}  // namespace gg::detail
