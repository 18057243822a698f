// sse2 path of the dense kernels: two doubles per vector, the blocked
// drivers of dense_blocked.h with SSE2 tile kernels.  Every multiply and
// add is one instruction (inline assembly) with a fixed operand order: the
// product or term comes first, the partial sum second, as in the optimised
// reference kernels, so that where two NaNs meet the result does not hang
// on the compiler's choices.
#include <emmintrin.h>

#include "dense/dense_blocked.h"
#include "dense/dense_paths.h"
#include "reference/reference.h"

namespace gg::detail {
namespace {

// a * b and a + b, a the instruction's first source operand.
inline __m128d mul(__m128d a, __m128d b) {
  __asm__("mulpd %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline __m128d add(__m128d a, __m128d b) {
  __asm__("addpd %1, %0" : "+x"(a) : "x"(b));
  return a;
}

// Plain product tile: 4 rows (two vectors) x 4 columns, term a * b added
// as (a * b) + sum; the packed right values come in pairs.
void plainTile(std::int32_t kc, const double *Ap, const double *Bp, double *const *dst,
               std::ptrdiff_t row, bool first) {
  __m128d c00, c01, c02, c03, c10, c11, c12, c13;
  if (first) {
    c00 = c01 = c02 = c03 = _mm_setzero_pd();
    c10 = c11 = c12 = c13 = _mm_setzero_pd();
  } else {
#define GG_LOAD(c) \
  c0##c = _mm_loadu_pd(dst[c] + row); \
  c1##c = _mm_loadu_pd(dst[c] + row + 2);
    GG_LOAD(0) GG_LOAD(1) GG_LOAD(2) GG_LOAD(3)
#undef GG_LOAD
  }
  for (std::int32_t j = 0; j < kc; ++j) {
    const __m128d a0 = _mm_load_pd(Ap), a1 = _mm_load_pd(Ap + 2);
    __m128d b;
#define GG_STEP(c)                  \
  b = _mm_load_pd(Bp + 2 * c);      \
  c0##c = add(mul(a0, b), c0##c);   \
  c1##c = add(mul(a1, b), c1##c);
    GG_STEP(0) GG_STEP(1) GG_STEP(2) GG_STEP(3)
#undef GG_STEP
    Ap += 4;
    Bp += 8;
  }
#define GG_STORE(c) \
  _mm_storeu_pd(dst[c] + row, c0##c); \
  _mm_storeu_pd(dst[c] + row + 2, c1##c);
  GG_STORE(0) GG_STORE(1) GG_STORE(2) GG_STORE(3)
#undef GG_STORE
}

// Scaled product tile: 4 rows x 4 columns, term (a * f) * b added as
// ((a * f) * b) + sum, f the column's factor.
void scaledTile(std::int32_t kc, const double *Ap, const double *Bp, const double *f,
                double *const *dst, std::ptrdiff_t row, bool first) {
  __m128d c00, c01, c02, c03, c10, c11, c12, c13;
  if (first) {
    c00 = c01 = c02 = c03 = _mm_setzero_pd();
    c10 = c11 = c12 = c13 = _mm_setzero_pd();
  } else {
#define GG_LOAD(c) \
  c0##c = _mm_loadu_pd(dst[c] + row); \
  c1##c = _mm_loadu_pd(dst[c] + row + 2);
    GG_LOAD(0) GG_LOAD(1) GG_LOAD(2) GG_LOAD(3)
#undef GG_LOAD
  }
  const __m128d f0 = _mm_set1_pd(f[0]), f1 = _mm_set1_pd(f[1]);
  const __m128d f2 = _mm_set1_pd(f[2]), f3 = _mm_set1_pd(f[3]);
  for (std::int32_t j = 0; j < kc; ++j) {
    const __m128d a0 = _mm_load_pd(Ap), a1 = _mm_load_pd(Ap + 2);
    __m128d b;
#define GG_STEP(c)                           \
  b = _mm_load_pd(Bp + 2 * c);               \
  c0##c = add(mul(mul(a0, f##c), b), c0##c); \
  c1##c = add(mul(mul(a1, f##c), b), c1##c);
    GG_STEP(0) GG_STEP(1) GG_STEP(2) GG_STEP(3)
#undef GG_STEP
    Ap += 4;
    Bp += 8;
  }
#define GG_STORE(c) \
  _mm_storeu_pd(dst[c] + row, c0##c); \
  _mm_storeu_pd(dst[c] + row + 2, c1##c);
  GG_STORE(0) GG_STORE(1) GG_STORE(2) GG_STORE(3)
#undef GG_STORE
}

struct Plain {
  static constexpr std::int32_t MR = 4, NR = 4, BDup = 2;
  static void run(std::int32_t kc, const double *Ap, const double *Bp, const double *,
                  double *const *dst, std::ptrdiff_t row, bool first) {
    plainTile(kc, Ap, Bp, dst, row, first);
  }
};

struct Scaled {
  static constexpr std::int32_t MR = 4, NR = 4, BDup = 2;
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
void putRun(const double *stage, std::int32_t n, double *col, bool stream) {
  std::int32_t i = 0;
  if (stream) {
    const std::int32_t head =
        static_cast<std::int32_t>(((64 - (reinterpret_cast<std::uintptr_t>(col) & 63)) & 63) / 8);
    if (head + 8 <= n) {
      for (; i < head; ++i) col[i] = stage[i];
      for (; i + 8 <= n; i += 8) {
        _mm_stream_pd(col + i, _mm_loadu_pd(stage + i));
        _mm_stream_pd(col + i + 2, _mm_loadu_pd(stage + i + 2));
        _mm_stream_pd(col + i + 4, _mm_loadu_pd(stage + i + 4));
        _mm_stream_pd(col + i + 6, _mm_loadu_pd(stage + i + 6));
      }
    }
  }
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(col + i, _mm_loadu_pd(stage + i));
  for (; i < n; ++i) col[i] = stage[i];
}

void legendreRun(std::int32_t k, std::int32_t n, std::int32_t m, std::int32_t L, const double *x,
                 const double *c, double *T, bool stream) {
  alignas(64) double bufP[kRun + 2], bufQ[kRun + 2], stage[kRun + 2] = {};
  double *p = bufP, *q = bufQ;  // t_{l-2}, t_{l-1}
  const std::int32_t nv = n / 2, tail = n - 2 * nv;
  // The points of vector i (the last one of an odd run holds one).
  auto points = [&](std::int32_t i) {
    return i < nv ? _mm_loadu_pd(x + k + 2 * i) : _mm_load_sd(x + k + 2 * i);
  };
  const std::int32_t vectors = nv + tail;
  {
    const __m128d one = _mm_set1_pd(1.0), v = mul(one, _mm_set1_pd(c[2]));
    for (std::int32_t i = 0; i < vectors; ++i) {
      _mm_store_pd(p + 2 * i, one);
      _mm_store_pd(stage + 2 * i, v);
    }
    putRun(stage, n, T + k, stream);
  }
  if (L < 2) return;
  {
    const __m128d s = _mm_set1_pd(c[5]);
    for (std::int32_t i = 0; i < vectors; ++i) {
      const __m128d xv = points(i);
      _mm_store_pd(q + 2 * i, xv);
      _mm_store_pd(stage + 2 * i, mul(xv, s));
    }
    putRun(stage, n, T + std::ptrdiff_t(m) + k, stream);
  }
  for (std::int32_t l = 2; l < L; ++l) {
    const double *cl = c + 3 * std::ptrdiff_t(l);
    const __m128d a = _mm_set1_pd(cl[0]), b = _mm_set1_pd(cl[1]), s = _mm_set1_pd(cl[2]);
    for (std::int32_t i = 0; i < nv; ++i) {
      const __m128d xv = _mm_loadu_pd(x + k + 2 * i);
      const __m128d u = add(mul(mul(xv, a), _mm_load_pd(q + 2 * i)), mul(_mm_load_pd(p + 2 * i), b));
      _mm_store_pd(p + 2 * i, u);
      _mm_store_pd(stage + 2 * i, mul(u, s));
    }
    if (tail > 0) {
      const __m128d xv = _mm_load_sd(x + k + 2 * nv);
      const __m128d u = add(mul(mul(xv, a), _mm_load_pd(q + 2 * nv)), mul(_mm_load_pd(p + 2 * nv), b));
      _mm_store_pd(p + 2 * nv, u);
      _mm_store_pd(stage + 2 * nv, mul(u, s));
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

void PairedProducts_sse2(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                         const double *A, const double *B, const double *P, const double *w,
                         const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  if (!blocked::pairedProducts<Scaled>(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim))
    ref::PairedProducts(mA, mB, mP, L, A, B, P, w, cRe, cIm, X, Yre, Yim);
}

void LegendreTable_sse2(std::int32_t m, std::int32_t L, const double *x, double *T) {
  if (!blocked::legendreTable<LegendreRows>(m, L, x, T)) ref::LegendreTable(m, L, x, T);
}

void TruncatedProduct_sse2(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                           const double *B, double *C) {
  if (!blocked::truncatedProduct<Plain>(mA, mB, L, A, B, C))
    ref::TruncatedProduct(mA, mB, L, A, B, C);
}

}  // namespace gg::detail
