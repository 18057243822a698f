// avx2 path of the interpolation kernels.  One vector lane per point (4
// doubles, 8 floats): each lane carries its own factors, its own fa and fb
// chains and its own sums, and takes its window's cells in the reference
// order, so every lane computes exactly its point's scalar sum.  Two groups
// of lanes run side by side, each hiding the other's multiply and add
// latency.  A lane's cells come from contiguous loads of its window row,
// transposed so that one register holds the same window cell of every lane.
//
// Every function here that uses AVX2 carries the target attribute, has
// internal linkage and calls no library code.
#include "forward/interp_paths.h"

#include <immintrin.h>

#include "forward/interp_tables.h"

#define GG_AVX2 __attribute__((target("avx2")))

namespace gg::detail {
namespace {

using interp::Block;
using interp::Grid;

// sum + term with the sum as the first source operand: where both are NaN
// the result is the sum's NaN, as in the reference kernels' scalar additions.
// (The compiler may swap the operands of an addition intrinsic.)
GG_AVX2 inline __m256d addTo(__m256d sum, __m256d term) {
  asm("vaddpd %1, %0, %0" : "+x"(sum) : "x"(term));
  return sum;
}
GG_AVX2 inline __m256 addTo(__m256 sum, __m256 term) {
  asm("vaddps %1, %0, %0" : "+x"(sum) : "x"(term));
  return sum;
}

// --- double: groups of 4 points ---

// Two elements at `lo` in the low half, two at `hi` in the high half.
GG_AVX2 inline __m256d halves(const double *lo, const double *hi) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(lo)), _mm_loadu_pd(hi), 1);
}

// One window cell for every lane: v = (w0 * E[p][q]) * fb, the sums grow by
// v times the lane's cell, fb moves on by eb1.
GG_AVX2 inline void term(__m256d w0, __m256d e, __m256d &fb, __m256d eb1, __m256d &s, __m256d x) {
  const __m256d v = _mm256_mul_pd(_mm256_mul_pd(w0, e), fb);
  s = addTo(s, _mm256_mul_pd(v, x));
  fb = _mm256_mul_pd(fb, eb1);
}
GG_AVX2 inline void term(__m256d w0, __m256d e, __m256d &fb, __m256d eb1, __m256d &sRe,
                         __m256d &sIm, __m256d re, __m256d im) {
  const __m256d v = _mm256_mul_pd(_mm256_mul_pd(w0, e), fb);
  sRe = addTo(sRe, _mm256_mul_pd(v, re));
  sIm = addTo(sIm, _mm256_mul_pd(v, im));
  fb = _mm256_mul_pd(fb, eb1);
}

// Window sums of the G groups of 4 points from block index `first`.
template <int G, bool kComplex>
GG_AVX2 void sums4(const Grid<double> &g, Block<double> &b, int first) {
  const std::int32_t L = g.L;
  const std::ptrdiff_t stride = g.rowStride;
  __m256d w0[G], eb0[G], ea1[G], eb1[G], fa[G], sRe[G], sIm[G];
  const double *row[G][4];
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    const int j = first + 4 * i;
    w0[i] = _mm256_load_pd(b.w0 + j);
    eb0[i] = _mm256_load_pd(b.eb0 + j);
    ea1[i] = _mm256_load_pd(b.ea1 + j);
    eb1[i] = _mm256_load_pd(b.eb1 + j);
    fa[i] = _mm256_load_pd(b.ea0 + j);
    sRe[i] = _mm256_setzero_pd();
    sIm[i] = _mm256_setzero_pd();
    for (int l = 0; l < 4; ++l) row[i][l] = g.cells + b.origin[j + l];
  }
  for (std::int32_t p = 0; p < L; ++p) {
    __m256d fb[G];
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) fb[i] = _mm256_mul_pd(eb0[i], fa[i]);
    const double *E = g.E + static_cast<std::ptrdiff_t>(p) * L;
    if constexpr (kComplex) {
      // Cell (re, im) pairs: one 16-byte load per lane and cell.
      for (std::int32_t q = 0; q < L; ++q) {
        const __m256d e = _mm256_broadcast_sd(E + q);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const __m256d t0 = halves(row[i][0] + 2 * q, row[i][2] + 2 * q);
          const __m256d t1 = halves(row[i][1] + 2 * q, row[i][3] + 2 * q);
          term(w0[i], e, fb[i], eb1[i], sRe[i], sIm[i], _mm256_unpacklo_pd(t0, t1),
               _mm256_unpackhi_pd(t0, t1));
        }
      }
    } else {
      // Two cells per load; the last, odd cell reads one element more.
      std::int32_t q = 0;
      for (; q + 1 < L; q += 2) {
        const __m256d e0 = _mm256_broadcast_sd(E + q);
        const __m256d e1 = _mm256_broadcast_sd(E + q + 1);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const __m256d t0 = halves(row[i][0] + q, row[i][2] + q);
          const __m256d t1 = halves(row[i][1] + q, row[i][3] + q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], _mm256_unpacklo_pd(t0, t1));
          term(w0[i], e1, fb[i], eb1[i], sRe[i], _mm256_unpackhi_pd(t0, t1));
        }
      }
      if (q < L) {
        const __m256d e0 = _mm256_broadcast_sd(E + q);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const __m256d t0 = halves(row[i][0] + q, row[i][2] + q);
          const __m256d t1 = halves(row[i][1] + q, row[i][3] + q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], _mm256_unpacklo_pd(t0, t1));
        }
      }
    }
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) {
      fa[i] = _mm256_mul_pd(fa[i], ea1[i]);
      for (int l = 0; l < 4; ++l) row[i][l] += stride;
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    _mm256_store_pd(b.sRe + first + 4 * i, sRe[i]);
    if constexpr (kComplex) _mm256_store_pd(b.sIm + first + 4 * i, sIm[i]);
  }
}

template <bool kComplex>
GG_AVX2 void sumsDouble(const Grid<double> &g, Block<double> &b) {
  int i = 0;
  for (; i + 8 <= b.count; i += 8) sums4<2, kComplex>(g, b, i);
  if (i < b.count) sums4<1, kComplex>(g, b, i);
}

GG_AVX2 void windowSumsDouble(const Grid<double> &g, Block<double> &b) {
  if (g.complex)
    sumsDouble<true>(g, b);
  else
    sumsDouble<false>(g, b);
}

// --- float: groups of 8 points ---

// Four elements at `lo` in the low half, four at `hi` in the high half.
GG_AVX2 inline __m256 halves(const float *lo, const float *hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

GG_AVX2 inline void term(__m256 w0, __m256 e, __m256 &fb, __m256 eb1, __m256 &s, __m256 x) {
  const __m256 v = _mm256_mul_ps(_mm256_mul_ps(w0, e), fb);
  s = addTo(s, _mm256_mul_ps(v, x));
  fb = _mm256_mul_ps(fb, eb1);
}
GG_AVX2 inline void term(__m256 w0, __m256 e, __m256 &fb, __m256 eb1, __m256 &sRe, __m256 &sIm,
                         __m256 re, __m256 im) {
  const __m256 v = _mm256_mul_ps(_mm256_mul_ps(w0, e), fb);
  sRe = addTo(sRe, _mm256_mul_ps(v, re));
  sIm = addTo(sIm, _mm256_mul_ps(v, im));
  fb = _mm256_mul_ps(fb, eb1);
}

// The four 4-element loads of lanes (0, 4), (1, 5), (2, 6), (3, 7) at
// offset `at` of their rows, interleaved in pairs: lo0 = (0 1 0 1 | 4 5 4 5)
// from their first two elements, hi0 from their last two; lo1 and hi1 the
// same for lanes 2, 3, 6, 7.  Pairs of those then make the columns.
struct Quad {
  __m256 lo0, hi0, lo1, hi1;
};
GG_AVX2 inline Quad quad(const float *const *rows, std::ptrdiff_t at) {
  const __m256 t0 = halves(rows[0] + at, rows[4] + at);
  const __m256 t1 = halves(rows[1] + at, rows[5] + at);
  const __m256 t2 = halves(rows[2] + at, rows[6] + at);
  const __m256 t3 = halves(rows[3] + at, rows[7] + at);
  return Quad{_mm256_unpacklo_ps(t0, t1), _mm256_unpackhi_ps(t0, t1), _mm256_unpacklo_ps(t2, t3),
              _mm256_unpackhi_ps(t2, t3)};
}
// Element 0, 1 (from lo) or 2, 3 (from hi) of every lane's load.
GG_AVX2 inline __m256 column0(const Quad &u) { return _mm256_shuffle_ps(u.lo0, u.lo1, 0x44); }
GG_AVX2 inline __m256 column1(const Quad &u) { return _mm256_shuffle_ps(u.lo0, u.lo1, 0xEE); }
GG_AVX2 inline __m256 column2(const Quad &u) { return _mm256_shuffle_ps(u.hi0, u.hi1, 0x44); }
GG_AVX2 inline __m256 column3(const Quad &u) { return _mm256_shuffle_ps(u.hi0, u.hi1, 0xEE); }

template <int G, bool kComplex>
GG_AVX2 void sums8(const Grid<float> &g, Block<float> &b, int first) {
  const std::int32_t L = g.L;
  const std::ptrdiff_t stride = g.rowStride;
  __m256 w0[G], eb0[G], ea1[G], eb1[G], fa[G], sRe[G], sIm[G];
  const float *row[G][8];
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    const int j = first + 8 * i;
    w0[i] = _mm256_load_ps(b.w0 + j);
    eb0[i] = _mm256_load_ps(b.eb0 + j);
    ea1[i] = _mm256_load_ps(b.ea1 + j);
    eb1[i] = _mm256_load_ps(b.eb1 + j);
    fa[i] = _mm256_load_ps(b.ea0 + j);
    sRe[i] = _mm256_setzero_ps();
    sIm[i] = _mm256_setzero_ps();
    for (int l = 0; l < 8; ++l) row[i][l] = g.cells + b.origin[j + l];
  }
  for (std::int32_t p = 0; p < L; ++p) {
    __m256 fb[G];
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) fb[i] = _mm256_mul_ps(eb0[i], fa[i]);
    const float *E = g.E + static_cast<std::ptrdiff_t>(p) * L;
    if constexpr (kComplex) {
      // Two (re, im) cells per load; the last, odd cell reads one more.
      std::int32_t q = 0;
      for (; q + 1 < L; q += 2) {
        const __m256 e0 = _mm256_broadcast_ss(E + q);
        const __m256 e1 = _mm256_broadcast_ss(E + q + 1);
#pragma GCC unroll 2
        for (int i = 0; i < G; ++i) {
          const Quad u = quad(row[i], 2 * q);
          term(w0[i], e0, fb[i], eb1[i], sRe[i], sIm[i], column0(u), column1(u));
          term(w0[i], e1, fb[i], eb1[i], sRe[i], sIm[i], column2(u), column3(u));
        }
      }
      if (q < L) {
        const __m256 e0 = _mm256_broadcast_ss(E + q);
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
        const __m256 e0 = _mm256_broadcast_ss(E + q);
        const __m256 e1 = _mm256_broadcast_ss(E + q + 1);
        const __m256 e2 = _mm256_broadcast_ss(E + q + 2);
        const __m256 e3 = _mm256_broadcast_ss(E + q + 3);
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
          term(w0[i], _mm256_broadcast_ss(E + q), fb[i], eb1[i], sRe[i], column0(u));
          if (left > 1) term(w0[i], _mm256_broadcast_ss(E + q + 1), fb[i], eb1[i], sRe[i], column1(u));
          if (left > 2) term(w0[i], _mm256_broadcast_ss(E + q + 2), fb[i], eb1[i], sRe[i], column2(u));
        }
      }
    }
#pragma GCC unroll 2
    for (int i = 0; i < G; ++i) {
      fa[i] = _mm256_mul_ps(fa[i], ea1[i]);
      for (int l = 0; l < 8; ++l) row[i][l] += stride;
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; ++i) {
    _mm256_store_ps(b.sRe + first + 8 * i, sRe[i]);
    if constexpr (kComplex) _mm256_store_ps(b.sIm + first + 8 * i, sIm[i]);
  }
}

template <bool kComplex>
GG_AVX2 void sumsFloat(const Grid<float> &g, Block<float> &b) {
  int i = 0;
  for (; i + 16 <= b.count; i += 16) sums8<2, kComplex>(g, b, i);
  if (i < b.count) sums8<1, kComplex>(g, b, i);
}

GG_AVX2 void windowSumsFloat(const Grid<float> &g, Block<float> &b) {
  if (g.complex)
    sumsFloat<true>(g, b);
  else
    sumsFloat<false>(g, b);
}

}  // namespace

bool Vproj_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
                double *tIm, const void *factors) {
  return interp::runVproj(4, windowSumsDouble, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                          factors);
}

bool Vproj_single_precision_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                                 const double *xr, const double *xc, double tau, const double *gRe,
                                 const double *gIm, double *tRe, double *tIm, const void *factors) {
  return interp::runVprojSingle(8, windowSumsFloat, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                          factors);
}

}  // namespace gg::detail
