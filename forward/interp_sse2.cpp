// sse2 path of the interpolation kernels.  One vector lane per point (2
// doubles, 4 floats): each lane carries its own factors, its own fa and fb
// chains and its own sums, and takes its window's cells in the reference
// order, so every lane computes exactly its point's scalar sum.  Two groups
// of lanes run side by side, each hiding the other's multiply and add
// latency.  A lane's cells come from contiguous loads of its window row,
// transposed so that one register holds the same window cell of every lane.
#include "forward/interp_paths.h"

#include <emmintrin.h>

#include "forward/interp_tables.h"

namespace gg::detail {
namespace {

using interp::Block;
using interp::Grid;

// sum + term with the sum as the first source operand: where both are NaN
// the result is the sum's NaN, as in the reference kernels' scalar additions.
// (The compiler may swap the operands of an addition intrinsic.)
inline __m128d addTo(__m128d sum, __m128d term) {
  asm("addpd %1, %0" : "+x"(sum) : "x"(term));
  return sum;
}
inline __m128 addTo(__m128 sum, __m128 term) {
  asm("addps %1, %0" : "+x"(sum) : "x"(term));
  return sum;
}

// --- double: groups of 2 points ---

// One window cell for every lane: v = (w0 * E[p][q]) * fb, the sums grow by
// v times the lane's cell, fb moves on by eb1.
inline void term(__m128d w0, __m128d e, __m128d &fb, __m128d eb1, __m128d &s, __m128d x) {
  const __m128d v = _mm_mul_pd(_mm_mul_pd(w0, e), fb);
  s = addTo(s, _mm_mul_pd(v, x));
  fb = _mm_mul_pd(fb, eb1);
}
inline void term(__m128d w0, __m128d e, __m128d &fb, __m128d eb1, __m128d &sRe, __m128d &sIm,
                 __m128d re, __m128d im) {
  const __m128d v = _mm_mul_pd(_mm_mul_pd(w0, e), fb);
  sRe = addTo(sRe, _mm_mul_pd(v, re));
  sIm = addTo(sIm, _mm_mul_pd(v, im));
  fb = _mm_mul_pd(fb, eb1);
}

template <int G, bool kComplex>
void sums2(const Grid<double> &g, Block<double> &b, int first) {
  const std::int32_t L = g.L;
  const std::ptrdiff_t stride = g.rowStride;
  __m128d w0[G], eb0[G], ea1[G], eb1[G], fa[G], sRe[G], sIm[G];
  const double *row[G][2];
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    const int j = first + 2 * i;
    w0[i] = _mm_load_pd(b.w0 + j);
    eb0[i] = _mm_load_pd(b.eb0 + j);
    ea1[i] = _mm_load_pd(b.ea1 + j);
    eb1[i] = _mm_load_pd(b.eb1 + j);
    fa[i] = _mm_load_pd(b.ea0 + j);
    sRe[i] = _mm_setzero_pd();
    sIm[i] = _mm_setzero_pd();
    row[i][0] = g.cells + b.origin[j];
    row[i][1] = g.cells + b.origin[j + 1];
  }
  for (std::int32_t p = 0; p < L; ++p) {
    __m128d fb[G];
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) fb[i] = _mm_mul_pd(eb0[i], fa[i]);
    const double *E = g.E + static_cast<std::ptrdiff_t>(p) * L;
    if constexpr (kComplex) {
      for (std::int32_t q = 0; q < L; ++q) {
        const __m128d e = _mm_set1_pd(E[q]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const __m128d a = _mm_loadu_pd(row[i][0] + 2 * q);
          const __m128d c = _mm_loadu_pd(row[i][1] + 2 * q);
          term(w0[i], e, fb[i], eb1[i], sRe[i], sIm[i], _mm_unpacklo_pd(a, c), _mm_unpackhi_pd(a, c));
        }
      }
    } else {
      // Two cells per load; the last, odd cell reads one element more.
      std::int32_t q = 0;
      for (; q + 1 < L; q += 2) {
        const __m128d e0 = _mm_set1_pd(E[q]);
        const __m128d e1 = _mm_set1_pd(E[q + 1]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const __m128d a = _mm_loadu_pd(row[i][0] + q);
          const __m128d c = _mm_loadu_pd(row[i][1] + q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], _mm_unpacklo_pd(a, c));
          term(w0[i], e1, fb[i], eb1[i], sRe[i], _mm_unpackhi_pd(a, c));
        }
      }
      if (q < L) {
        const __m128d e0 = _mm_set1_pd(E[q]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i)
          term(w0[i], e0, fb[i], eb1[i], sRe[i],
               _mm_unpacklo_pd(_mm_load_sd(row[i][0] + q), _mm_load_sd(row[i][1] + q)));
      }
    }
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) {
      fa[i] = _mm_mul_pd(fa[i], ea1[i]);
      row[i][0] += stride;
      row[i][1] += stride;
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    _mm_store_pd(b.sRe + first + 2 * i, sRe[i]);
    if constexpr (kComplex) _mm_store_pd(b.sIm + first + 2 * i, sIm[i]);
  }
}

template <bool kComplex>
void sumsDouble(const Grid<double> &g, Block<double> &b) {
  int i = 0;
  for (; i + 4 <= b.count; i += 4) sums2<2, kComplex>(g, b, i);
  if (i < b.count) sums2<1, kComplex>(g, b, i);
}

void windowSumsDouble(const Grid<double> &g, Block<double> &b) {
  if (g.complex)
    sumsDouble<true>(g, b);
  else
    sumsDouble<false>(g, b);
}

// --- float: groups of 4 points ---

inline void term(__m128 w0, __m128 e, __m128 &fb, __m128 eb1, __m128 &s, __m128 x) {
  const __m128 v = _mm_mul_ps(_mm_mul_ps(w0, e), fb);
  s = addTo(s, _mm_mul_ps(v, x));
  fb = _mm_mul_ps(fb, eb1);
}
inline void term(__m128 w0, __m128 e, __m128 &fb, __m128 eb1, __m128 &sRe, __m128 &sIm, __m128 re,
                 __m128 im) {
  const __m128 v = _mm_mul_ps(_mm_mul_ps(w0, e), fb);
  sRe = addTo(sRe, _mm_mul_ps(v, re));
  sIm = addTo(sIm, _mm_mul_ps(v, im));
  fb = _mm_mul_ps(fb, eb1);
}

// The 4-element loads of the four lanes at offset `at` of their rows,
// interleaved in pairs (lo0 = 0 1 0 1 from the first two elements of lanes
// 0 and 1, hi0 from their last two; lo1, hi1 for lanes 2 and 3).
struct Quad {
  __m128 lo0, hi0, lo1, hi1;
};
inline Quad quad(const float *const *rows, std::ptrdiff_t at) {
  const __m128 t0 = _mm_loadu_ps(rows[0] + at);
  const __m128 t1 = _mm_loadu_ps(rows[1] + at);
  const __m128 t2 = _mm_loadu_ps(rows[2] + at);
  const __m128 t3 = _mm_loadu_ps(rows[3] + at);
  return Quad{_mm_unpacklo_ps(t0, t1), _mm_unpackhi_ps(t0, t1), _mm_unpacklo_ps(t2, t3),
              _mm_unpackhi_ps(t2, t3)};
}
// Element 0, 1 (from lo) or 2, 3 (from hi) of every lane's load.
inline __m128 column0(const Quad &u) { return _mm_movelh_ps(u.lo0, u.lo1); }
inline __m128 column1(const Quad &u) { return _mm_movehl_ps(u.lo1, u.lo0); }
inline __m128 column2(const Quad &u) { return _mm_movelh_ps(u.hi0, u.hi1); }
inline __m128 column3(const Quad &u) { return _mm_movehl_ps(u.hi1, u.hi0); }

template <int G, bool kComplex>
void sums4(const Grid<float> &g, Block<float> &b, int first) {
  const std::int32_t L = g.L;
  const std::ptrdiff_t stride = g.rowStride;
  __m128 w0[G], eb0[G], ea1[G], eb1[G], fa[G], sRe[G], sIm[G];
  const float *row[G][4];
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    const int j = first + 4 * i;
    w0[i] = _mm_load_ps(b.w0 + j);
    eb0[i] = _mm_load_ps(b.eb0 + j);
    ea1[i] = _mm_load_ps(b.ea1 + j);
    eb1[i] = _mm_load_ps(b.eb1 + j);
    fa[i] = _mm_load_ps(b.ea0 + j);
    sRe[i] = _mm_setzero_ps();
    sIm[i] = _mm_setzero_ps();
    for (int l = 0; l < 4; ++l) row[i][l] = g.cells + b.origin[j + l];
  }
  for (std::int32_t p = 0; p < L; ++p) {
    __m128 fb[G];
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) fb[i] = _mm_mul_ps(eb0[i], fa[i]);
    const float *E = g.E + static_cast<std::ptrdiff_t>(p) * L;
    if constexpr (kComplex) {
      // Two (re, im) cells per load; the last, odd cell reads one more.
      std::int32_t q = 0;
      for (; q + 1 < L; q += 2) {
        const __m128 e0 = _mm_set1_ps(E[q]);
        const __m128 e1 = _mm_set1_ps(E[q + 1]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const Quad u = quad(row[i], 2 * q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], sIm[i], column0(u), column1(u));
          term(w0[i], e1, fb[i], eb1[i], sRe[i], sIm[i], column2(u), column3(u));
        }
      }
      if (q < L) {
        const __m128 e0 = _mm_set1_ps(E[q]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const Quad u = quad(row[i], 2 * q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], sIm[i], column0(u), column1(u));
        }
      }
    } else {
      // Four cells per load; the last 1 to 3 cells read up to 3 more.
      std::int32_t q = 0;
      for (; q + 3 < L; q += 4) {
        const __m128 e0 = _mm_set1_ps(E[q]);
        const __m128 e1 = _mm_set1_ps(E[q + 1]);
        const __m128 e2 = _mm_set1_ps(E[q + 2]);
        const __m128 e3 = _mm_set1_ps(E[q + 3]);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const Quad u = quad(row[i], q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], column0(u));
          term(w0[i], e1, fb[i], eb1[i], sRe[i], column1(u));
          term(w0[i], e2, fb[i], eb1[i], sRe[i], column2(u));
          term(w0[i], e3, fb[i], eb1[i], sRe[i], column3(u));
        }
      }
      const std::int32_t left = L - q;
      if (left > 0) {
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const Quad u = quad(row[i], q);
          term(w0[i], _mm_set1_ps(E[q]), fb[i], eb1[i], sRe[i], column0(u));
          if (left > 1) term(w0[i], _mm_set1_ps(E[q + 1]), fb[i], eb1[i], sRe[i], column1(u));
          if (left > 2) term(w0[i], _mm_set1_ps(E[q + 2]), fb[i], eb1[i], sRe[i], column2(u));
        }
      }
    }
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) {
      fa[i] = _mm_mul_ps(fa[i], ea1[i]);
      for (int l = 0; l < 4; ++l) row[i][l] += stride;
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    _mm_store_ps(b.sRe + first + 4 * i, sRe[i]);
    if constexpr (kComplex) _mm_store_ps(b.sIm + first + 4 * i, sIm[i]);
  }
}

template <bool kComplex>
void sumsFloat(const Grid<float> &g, Block<float> &b) {
  int i = 0;
  for (; i + 8 <= b.count; i += 8) sums4<2, kComplex>(g, b, i);
  if (i < b.count) sums4<1, kComplex>(g, b, i);
}

void windowSumsFloat(const Grid<float> &g, Block<float> &b) {
  if (g.complex)
    sumsFloat<true>(g, b);
  else
    sumsFloat<false>(g, b);
}

}  // namespace

bool Vproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
                double *tIm, const void *factors) {
  return interp::runVproj(2, windowSumsDouble, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                          factors);
}

bool Vproj_single_precision_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                                 const double *xr, const double *xc, double tau, const double *gRe,
                                 const double *gIm, double *tRe, double *tIm, const void *factors) {
  return interp::runVprojSingle(4, windowSumsFloat, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                          factors);
}

}  // namespace gg::detail
