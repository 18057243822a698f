// sse2 path of the dense kernels: two doubles per vector, the blocked
// drivers of dense_blocked.h with SSE2 tile kernels.  Every multiply and
// add is a separate instruction with the reference's operand order (which
// operand's NaN survives when both are NaN); see dense_paths.h.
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

// Legendre rows: blocks of 8 points (four vectors) with the recurrence in
// registers, every degree of a block before the next block.
//   t_l = ((x * a_l) * t_{l-1}) + (t_{l-2} * b_l),  T(k, l) = t_l * s_l.
void legendreBlock8(std::int32_t k, std::int32_t m, std::int32_t L, const double *x,
                    const double *c, double *T) {
  const __m128d x0 = _mm_loadu_pd(x + k), x1 = _mm_loadu_pd(x + k + 2);
  const __m128d x2 = _mm_loadu_pd(x + k + 4), x3 = _mm_loadu_pd(x + k + 6);
  const std::ptrdiff_t ld = m;
  double *t = T + k;
  const __m128d one = _mm_set1_pd(1.0);
  {
    const __m128d v = mul(one, _mm_set1_pd(c[2]));
    _mm_storeu_pd(t, v);
    _mm_storeu_pd(t + 2, v);
    _mm_storeu_pd(t + 4, v);
    _mm_storeu_pd(t + 6, v);
  }
  if (L < 2) return;
  {
    const __m128d s = _mm_set1_pd(c[5]);
    _mm_storeu_pd(t + ld, mul(x0, s));
    _mm_storeu_pd(t + ld + 2, mul(x1, s));
    _mm_storeu_pd(t + ld + 4, mul(x2, s));
    _mm_storeu_pd(t + ld + 6, mul(x3, s));
  }
  __m128d p0 = one, p1 = one, p2 = one, p3 = one;  // t_{l-2}
  __m128d q0 = x0, q1 = x1, q2 = x2, q3 = x3;      // t_{l-1}
  for (std::int32_t l = 2; l < L; ++l) {
    const __m128d a = _mm_set1_pd(c[3 * l]), b = _mm_set1_pd(c[3 * l + 1]);
    const __m128d s = _mm_set1_pd(c[3 * l + 2]);
    double *col = t + ld * l;
#define GG_STEP(v)                                                \
  {                                                               \
    const __m128d u = add(mul(mul(x##v, a), q##v), mul(p##v, b)); \
    _mm_storeu_pd(col + 2 * v, mul(u, s));                        \
    p##v = q##v;                                                  \
    q##v = u;                                                     \
  }
    GG_STEP(0) GG_STEP(1) GG_STEP(2) GG_STEP(3)
#undef GG_STEP
  }
}

// One point (count 1) or two (count 2) from row k, in the low lanes.
void legendreTail(std::int32_t k, std::int32_t count, std::int32_t m, std::int32_t L,
                  const double *x, const double *c, double *T) {
  const bool two = count == 2;
  const __m128d xv = two ? _mm_loadu_pd(x + k) : _mm_load_sd(x + k);
  const std::ptrdiff_t ld = m;
  double *t = T + k;
  auto put = [two](double *at, __m128d v) {
    if (two)
      _mm_storeu_pd(at, v);
    else
      _mm_store_sd(at, v);
  };
  __m128d p = _mm_set1_pd(1.0), q = xv;
  put(t, mul(p, _mm_set1_pd(c[2])));
  if (L < 2) return;
  put(t + ld, mul(q, _mm_set1_pd(c[5])));
  for (std::int32_t l = 2; l < L; ++l) {
    const __m128d a = _mm_set1_pd(c[3 * l]), b = _mm_set1_pd(c[3 * l + 1]);
    const __m128d u = add(mul(mul(xv, a), q), mul(p, b));
    put(t + ld * l, mul(u, _mm_set1_pd(c[3 * l + 2])));
    p = q;
    q = u;
  }
}

struct LegendreRows {
  static constexpr std::int32_t kBlock = 8;
  static void run(std::int32_t k0, std::int32_t k1, std::int32_t m, std::int32_t L,
                  const double *x, const double *c, double *T) {
    std::int32_t k = k0;
    for (; k1 - k >= 8; k += 8) legendreBlock8(k, m, L, x, c, T);
    for (; k < k1; k += 2) legendreTail(k, k1 - k >= 2 ? 2 : 1, m, L, x, c, T);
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
