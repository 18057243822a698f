// The window loop of the spreading kernels' vector paths, written once for
// every vector unit.  Included by spread_sse2.cpp and spread_avx2.cpp only,
// inside their anonymous namespace, after they define
//   GG_SPREAD_TARGET  the function attribute of their path, and
//   lane types Lanes64 / Lanes32 (double / float) with
//     T, V, W (lanes), set1, load (aligned), loadu, storeu, mul, add,
//     select(mask, yes, no) (lanewise), firstLanes(n) (mask of lanes < n).
// Everything here is a template instantiated in the including file, so each
// path's copy is compiled for that path alone.
//
// Layout of the work: one lane per window row p, W rows to a vector, at
// most four vectors in one sweep over the window's columns q.  Each lane
// runs its row's own fb chain (fb = eb0 * fa_p, then fb = fb * eb1 per
// column), so every cell gets the reference's operations in the reference's
// order; the fa_p come from the serial fa chain, computed first.  A window
// column is contiguous in the column-major plane.  Lanes past the window's
// last row (in the last vector) read the cells below it and write back what
// they read.

#ifndef GG_SPREAD_TARGET
#error "define GG_SPREAD_TARGET before including spread_window.h"
#endif

// One sweep: NV vectors of rows starting at window row p0, over window
// columns q0 .. q1-1.  The last vector writes only its first lanes when
// Tail (mask `tail`).  cre / cim point at row R0 + p0 of column C0, e at
// element p0 of E's row 0, fa at fa_{p0}.
template <class A, int NV, bool Tail, bool Complex>
GG_SPREAD_TARGET __attribute__((always_inline)) inline void sweep(
    typename A::T *cre, typename A::T *cim, std::ptrdiff_t stride, const typename A::T *e,
    std::ptrdiff_t Elead, const typename A::T *fa, std::int32_t q0, std::int32_t q1,
    const spreading::Sample<typename A::T> &f, typename A::T re, typename A::T im,
    typename A::V tail) {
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
      const V oldRe = A::loadu(cre + j * W);
      V newRe = A::add(oldRe, A::mul(v, vre));
      if (Tail && j == NV - 1) newRe = A::select(tail, newRe, oldRe);
      A::storeu(cre + j * W, newRe);
      if (Complex) {
        const V oldIm = A::loadu(cim + j * W);
        V newIm = A::add(oldIm, A::mul(v, vim));
        if (Tail && j == NV - 1) newIm = A::select(tail, newIm, oldIm);
        A::storeu(cim + j * W, newIm);
      }
      fb[j] = A::mul(fb[j], eb1);
    }
    cre += stride;
    if (Complex) cim += stride;
    e += Elead;
  }
}

template <class A, int NV, bool Complex>
GG_SPREAD_TARGET __attribute__((always_inline)) inline void lastSweep(
    bool tail, typename A::T *cre, typename A::T *cim, std::ptrdiff_t stride,
    const typename A::T *e, std::ptrdiff_t Elead, const typename A::T *fa, std::int32_t q0,
    std::int32_t q1, const spreading::Sample<typename A::T> &f, typename A::T re,
    typename A::T im, typename A::V mask) {
  if (tail)
    sweep<A, NV, true, Complex>(cre, cim, stride, e, Elead, fa, q0, q1, f, re, im, mask);
  else
    sweep<A, NV, false, Complex>(cre, cim, stride, e, Elead, fa, q0, q1, f, re, im, mask);
}

// The WindowKernel of spread_grid.h for lane type A.
template <class A, bool Complex>
GG_SPREAD_TARGET void spreadWindows(const spreading::Plan<typename A::T> &plan,
                                    const spreading::Sample<typename A::T> *s, std::size_t count,
                                    std::int32_t cLo, std::int32_t cHi, typename A::T *fa) {
  using T = typename A::T;
  using V = typename A::V;
  constexpr int W = A::W;
  const std::int32_t L = plan.L;
  const int vectors = (L + W - 1) / W;
  const int lastLanes = L - (vectors - 1) * W;
  const bool tail = lastLanes < W;
  const V mask = A::firstLanes(lastLanes);
  const std::ptrdiff_t stride = plan.stride, Elead = plan.Elead;
  for (std::size_t i = 0; i < count; ++i) {
    const spreading::Sample<T> &f = s[i];
    std::int32_t q0 = cLo - f.C0, q1 = cHi - f.C0;
    if (q0 < 0) q0 = 0;
    if (q1 > L) q1 = L;
    if (q0 >= q1) continue;
    const T re = f.re, im = f.im;
    T a = f.ea0;
    for (std::int32_t p = 0; p < L; ++p) {
      fa[p] = a;
      a = a * f.ea1;
    }
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(f.C0) * stride + f.R0;
    T *cre = plan.re + origin;
    T *cim = Complex ? plan.im + origin : nullptr;
    int v = 0;
    for (; vectors - v > 4; v += 4)
      sweep<A, 4, false, Complex>(cre + v * W, Complex ? cim + v * W : nullptr, stride,
                                  plan.E + v * W, Elead, fa + v * W, q0, q1, f, re, im, mask);
    T *r = cre + v * W;
    T *m = Complex ? cim + v * W : nullptr;
    const T *e = plan.E + v * W;
    switch (vectors - v) {
      case 1: lastSweep<A, 1, Complex>(tail, r, m, stride, e, Elead, fa + v * W, q0, q1, f, re, im, mask); break;
      case 2: lastSweep<A, 2, Complex>(tail, r, m, stride, e, Elead, fa + v * W, q0, q1, f, re, im, mask); break;
      case 3: lastSweep<A, 3, Complex>(tail, r, m, stride, e, Elead, fa + v * W, q0, q1, f, re, im, mask); break;
      default: lastSweep<A, 4, Complex>(tail, r, m, stride, e, Elead, fa + v * W, q0, q1, f, re, im, mask); break;
    }
  }
}

// The path's kernel for the given samples (real when dIm is null).
template <class A>
GG_SPREAD_TARGET void spreadAny(const spreading::Plan<typename A::T> &plan,
                                const spreading::Sample<typename A::T> *s, std::size_t count,
                                std::int32_t cLo, std::int32_t cHi, typename A::T *scratch) {
  if (plan.im != nullptr)
    spreadWindows<A, true>(plan, s, count, cLo, cHi, scratch);
  else
    spreadWindows<A, false>(plan, s, count, cLo, cHi, scratch);
}
