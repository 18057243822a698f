// avx2 path of the dense kernels: four doubles per vector, the blocked
// drivers of dense_blocked.h with AVX2 tile kernels.  Every multiply and
// add is one instruction (inline assembly) with a fixed operand order: the
// product or term comes first, the partial sum second, as in the optimised
// reference kernels, so that where two NaNs meet the result does not hang
// on the compiler's choices.
#include <immintrin.h>

#include "dense/dense_blocked.h"
#include "dense/dense_paths.h"
#include "reference/reference.h"

namespace gg::detail {
namespace {

#define GG_AVX2 __attribute__((target("avx2")))

// a * b and a + b, a the instruction's first source operand.
GG_AVX2 inline __m256d mul(__m256d a, __m256d b) {
  __m256d r;
  __asm__("vmulpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
  return r;
}
GG_AVX2 inline __m256d add(__m256d a, __m256d b) {
  __m256d r;
  __asm__("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
  return r;
}
// sum = term + sum, the term the first source operand.
GG_AVX2 inline void accumulate(__m256d &sum, __m256d term) {
  __asm__("vaddpd %0, %1, %0" : "+x"(sum) : "x"(term));
}

// Plain product tile: 8 rows (two vectors) x 6 columns, term a * b added
// to the partial sum as (a * b) + sum.
GG_AVX2 void plainTile(std::int32_t kc, const double *Ap, const double *Bp,
                       double *const *dst, std::ptrdiff_t row, bool first) {
  __m256d c00, c01, c02, c03, c04, c05, c10, c11, c12, c13, c14, c15;
  if (first) {
    c00 = c01 = c02 = c03 = c04 = c05 = _mm256_setzero_pd();
    c10 = c11 = c12 = c13 = c14 = c15 = _mm256_setzero_pd();
  } else {
#define GG_LOAD(c) \
  c0##c = _mm256_loadu_pd(dst[c] + row); \
  c1##c = _mm256_loadu_pd(dst[c] + row + 4);
    GG_LOAD(0) GG_LOAD(1) GG_LOAD(2) GG_LOAD(3) GG_LOAD(4) GG_LOAD(5)
#undef GG_LOAD
  }
  // Four j per pass with constant offsets (one pointer update per pass).
#define GG_COL(c, j)                        \
  b = _mm256_broadcast_sd(Bp + 6 * j + c);  \
  accumulate(c0##c, mul(a0, b));            \
  accumulate(c1##c, mul(a1, b));
#define GG_J(j)                                                          \
  {                                                                      \
    const __m256d a0 = _mm256_load_pd(Ap + 8 * j), a1 = _mm256_load_pd(Ap + 8 * j + 4); \
    __m256d b;                                                           \
    GG_COL(0, j) GG_COL(1, j) GG_COL(2, j) GG_COL(3, j) GG_COL(4, j) GG_COL(5, j) \
  }
  std::int32_t j = 0;
  for (; j + 4 <= kc; j += 4) {
    GG_J(0) GG_J(1) GG_J(2) GG_J(3)
    Ap += 32;
    Bp += 24;
  }
  for (; j < kc; ++j) {
    GG_J(0)
    Ap += 8;
    Bp += 6;
  }
#undef GG_J
#undef GG_COL
#define GG_STORE(c) \
  _mm256_storeu_pd(dst[c] + row, c0##c); \
  _mm256_storeu_pd(dst[c] + row + 4, c1##c);
  GG_STORE(0) GG_STORE(1) GG_STORE(2) GG_STORE(3) GG_STORE(4) GG_STORE(5)
#undef GG_STORE
}

// Scaled product tile: 8 rows x 4 columns, term (a * f) * b added as
// ((a * f) * b) + sum, f the column's factor.
GG_AVX2 void scaledTile(std::int32_t kc, const double *Ap, const double *Bp, const double *f,
                        double *const *dst, std::ptrdiff_t row, bool first) {
  __m256d c00, c01, c02, c03, c10, c11, c12, c13;
  if (first) {
    c00 = c01 = c02 = c03 = _mm256_setzero_pd();
    c10 = c11 = c12 = c13 = _mm256_setzero_pd();
  } else {
#define GG_LOAD(c) \
  c0##c = _mm256_loadu_pd(dst[c] + row); \
  c1##c = _mm256_loadu_pd(dst[c] + row + 4);
    GG_LOAD(0) GG_LOAD(1) GG_LOAD(2) GG_LOAD(3)
#undef GG_LOAD
  }
  const __m256d f0 = _mm256_broadcast_sd(f), f1 = _mm256_broadcast_sd(f + 1);
  const __m256d f2 = _mm256_broadcast_sd(f + 2), f3 = _mm256_broadcast_sd(f + 3);
#define GG_COL(c, j)                         \
  b = _mm256_broadcast_sd(Bp + 4 * j + c);   \
  accumulate(c0##c, mul(mul(a0, f##c), b));  \
  accumulate(c1##c, mul(mul(a1, f##c), b));
#define GG_J(j)                                                          \
  {                                                                      \
    const __m256d a0 = _mm256_load_pd(Ap + 8 * j), a1 = _mm256_load_pd(Ap + 8 * j + 4); \
    __m256d b;                                                           \
    GG_COL(0, j) GG_COL(1, j) GG_COL(2, j) GG_COL(3, j)                  \
  }
  std::int32_t j = 0;
  for (; j + 4 <= kc; j += 4) {
    GG_J(0) GG_J(1) GG_J(2) GG_J(3)
    Ap += 32;
    Bp += 16;
  }
  for (; j < kc; ++j) {
    GG_J(0)
    Ap += 8;
    Bp += 4;
  }
#undef GG_J
#undef GG_COL
#define GG_STORE(c) \
  _mm256_storeu_pd(dst[c] + row, c0##c); \
  _mm256_storeu_pd(dst[c] + row + 4, c1##c);
  GG_STORE(0) GG_STORE(1) GG_STORE(2) GG_STORE(3)
#undef GG_STORE
}

struct Plain {
  static constexpr std::int32_t MR = 8, NR = 6, BDup = 1;
  static void run(std::int32_t kc, const double *Ap, const double *Bp, const double *,
                  double *const *dst, std::ptrdiff_t row, bool first) {
    plainTile(kc, Ap, Bp, dst, row, first);
  }
};

struct Scaled {
  static constexpr std::int32_t MR = 8, NR = 4, BDup = 1;
  static void run(std::int32_t kc, const double *Ap, const double *Bp, const double *f,
                  double *const *dst, std::ptrdiff_t row, bool first) {
    scaledTile(kc, Ap, Bp, f, dst, row, first);
  }
};

// Legendre rows in runs of up to kRun points, every degree of a run before
// the next run: the two previous degrees wait in L1 buffers, and each
// degree's values go to T as one contiguous run through a staging buffer,
// whole aligned cache lines with non-temporal stores when `stream`, the
// partial lines at both ends with ordinary ones.
//   t_l = ((x * a_l) * t_{l-1}) + (t_{l-2} * b_l),  T(k, l) = t_l * s_l.
constexpr std::int32_t kRun = 512;

// Writes stage[0 .. n-1] to col[0 .. n-1].
GG_AVX2 void putRun(const double *stage, std::int32_t n, double *col, bool stream) {
  std::int32_t i = 0;
  if (stream) {
    const std::int32_t head = static_cast<std::int32_t>(((64 - (reinterpret_cast<std::uintptr_t>(col) & 63)) & 63) / 8);
    if (head + 8 <= n) {
      for (; i < head; ++i) col[i] = stage[i];
      for (; i + 8 <= n; i += 8) {
        _mm256_stream_pd(col + i, _mm256_loadu_pd(stage + i));
        _mm256_stream_pd(col + i + 4, _mm256_loadu_pd(stage + i + 4));
      }
    }
  }
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(col + i, _mm256_loadu_pd(stage + i));
  for (; i < n; ++i) col[i] = stage[i];
}

GG_AVX2 void legendreRun(std::int32_t k, std::int32_t n, std::int32_t m, std::int32_t L,
                         const double *x, const double *c, double *T, bool stream) {
  alignas(64) double bufP[kRun + 4], bufQ[kRun + 4], stage[kRun + 4];
  double *p = bufP, *q = bufQ;  // t_{l-2}, t_{l-1}
  const std::int32_t nv = n / 4, tail = n - 4 * nv;
  const __m256i lane = _mm256_set_epi64x(3, 2, 1, 0);
  const __m256i tailMask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(tail), lane);

  {
    const __m256d one = _mm256_set1_pd(1.0), s = _mm256_broadcast_sd(c + 2), v = mul(one, s);
    for (std::int32_t i = 0; i < nv + (tail > 0); ++i) {
      _mm256_store_pd(p + 4 * i, one);
      _mm256_store_pd(stage + 4 * i, v);
    }
    putRun(stage, n, T + k, stream);
  }
  if (L < 2) return;
  {
    const __m256d s = _mm256_broadcast_sd(c + 5);
    for (std::int32_t i = 0; i < nv; ++i) {
      const __m256d xv = _mm256_loadu_pd(x + k + 4 * i);
      _mm256_store_pd(q + 4 * i, xv);
      _mm256_store_pd(stage + 4 * i, mul(xv, s));
    }
    if (tail > 0) {
      const __m256d xv = _mm256_maskload_pd(x + k + 4 * nv, tailMask);
      _mm256_store_pd(q + 4 * nv, xv);
      _mm256_store_pd(stage + 4 * nv, mul(xv, s));
    }
    putRun(stage, n, T + std::ptrdiff_t(m) + k, stream);
  }
  for (std::int32_t l = 2; l < L; ++l) {
    const __m256d a = _mm256_broadcast_sd(c + 3 * std::ptrdiff_t(l)), b = _mm256_broadcast_sd(c + 3 * std::ptrdiff_t(l) + 1);
    const __m256d s = _mm256_broadcast_sd(c + 3 * std::ptrdiff_t(l) + 2);
    for (std::int32_t i = 0; i < nv; ++i) {
      const __m256d xv = _mm256_loadu_pd(x + k + 4 * i);
      const __m256d u = add(mul(mul(xv, a), _mm256_load_pd(q + 4 * i)), mul(_mm256_load_pd(p + 4 * i), b));
      _mm256_store_pd(p + 4 * i, u);
      _mm256_store_pd(stage + 4 * i, mul(u, s));
    }
    if (tail > 0) {
      const __m256d xv = _mm256_maskload_pd(x + k + 4 * nv, tailMask);
      const __m256d u = add(mul(mul(xv, a), _mm256_load_pd(q + 4 * nv)), mul(_mm256_load_pd(p + 4 * nv), b));
      _mm256_store_pd(p + 4 * nv, u);
      _mm256_store_pd(stage + 4 * nv, mul(u, s));
    }
    putRun(stage, n, T + std::ptrdiff_t(l) * m + k, stream);
    double *t = p;
    p = q;
    q = t;
  }
}

struct LegendreRows {
  static constexpr std::int32_t kBlock = 64;
  static void run(std::int32_t k0, std::int32_t k1, std::int32_t m, std::int32_t L,
                  const double *x, const double *c, double *T) {
    const bool stream = blocked::streamTable(m, L, T);
    for (std::int32_t k = k0, n; k < k1; k += n) {
      n = k1 - k < kRun ? k1 - k : kRun;
      legendreRun(k, n, m, L, x, c, T, stream);
    }
    if (stream) _mm_sfence();
  }
};

}  // namespace

void PairedProducts_avx2(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                         const double *A, const double *B, const double *P, const double *w,
                         const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  if (!blocked::pairedProducts<Scaled>(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim))
    ref::PairedProducts(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable_avx2(std::int32_t m, std::int32_t L, const double *x, double *T) {
  if (!blocked::legendreTable<LegendreRows>(m, L, x, T)) ref::LegendreTable(m, L, x, T);
}

void TruncatedProduct_avx2(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                           const double *B, double *C) {
  if (!blocked::truncatedProduct<Plain>(mA, mB, L, A, B, C))
    ref::TruncatedProduct(mA, mB, L, A, B, C);
}

}  // namespace gg::detail
