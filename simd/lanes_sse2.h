// sse2 lane traits (see lanes.h): 128-bit vectors, 2 doubles or 4 floats,
// the x86-64 baseline.
#pragma once

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstddef>

#include "simd/lanes.h"

#define GG_UNIT_TARGET
#define GG_LANE __attribute__((always_inline)) static inline

namespace gg::simd {
namespace {

// Two-double operations built from baseline instructions. Masks share the vector type and must be
// all ones or all zeros per lane, since select combines them with plain bitwise logic.
struct Sse2F64 {
  using T = double;
  using V = __m128d;
  using M = __m128d;
  // kSplat is 2 because loadSplat is a full aligned load: the caller's data must already hold each
  // value twice, on a 16-byte boundary.
  static constexpr int W = 2, kSplat = 2, kColumns = 2;
  GG_LANE V zero() { return _mm_setzero_pd(); }
  GG_LANE V set1(T x) { return _mm_set1_pd(x); }
  GG_LANE V load(const T *p) { return _mm_load_pd(p); }
  GG_LANE V loadu(const T *p) { return _mm_loadu_pd(p); }
  GG_LANE void store(T *p, V v) { _mm_store_pd(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm_storeu_pd(p, v); }
  GG_LANE V loadFirst(const T *p, int) { return _mm_load_sd(p); }
  GG_LANE V loadOne(const T *p) { return _mm_load_sd(p); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_sd(p, v); }
  GG_LANE V loadSplat(const T *p) { return _mm_load_pd(p); }
  // mulpd overwrites its first operand, so a is tied to the destination. On x86 the first
  // operand's NaN is returned when both are NaN, so swapping a and b could change the result's
  // bits.
  GG_LANE V mul(V a, V b) {
    __asm__("mulpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  GG_LANE V add(V a, V b) {
    __asm__("addpd %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm_add_pd(a, b); }
  // term is the first operand of add, so its NaN wins over one already in sum.
  GG_LANE void accumulate(V &sum, V term) { sum = add(term, sum); }
  GG_LANE M firstLanes(int n) {
    // _mm_set_epi64x takes the high lane first, so the n > 1 test governs lane 1: n = 1 sets lane
    // 0 alone.
    return _mm_castsi128_pd(_mm_set_epi64x(n > 1 ? -1 : 0, n > 0 ? -1 : 0));
  }
  GG_LANE V select(M m, V yes, V no) { return _mm_or_pd(_mm_and_pd(m, yes), _mm_andnot_pd(m, no)); }
  GG_LANE V loadMasked(const T *p, M) { return loadu(p); }
  // Rewrites the full vector, unselected lanes included, so no other thread may be writing those
  // elements meanwhile.
  GG_LANE void storeMasked(T *p, M m, V v, V old) { storeu(p, select(m, v, old)); }
  // A non-temporal store: p must be 16-byte aligned, and the data is weakly ordered until
  // streamFence, which has to run before another thread is told the data is ready.
  GG_LANE void stream(T *p, V v) { _mm_stream_pd(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    const V a = _mm_loadu_pd(rows[0] + at), b = _mm_loadu_pd(rows[1] + at);
    out[0] = _mm_unpacklo_pd(a, b);
    out[1] = _mm_unpackhi_pd(a, b);
  }
};

struct Sse2F32 {
  using T = float;
  using V = __m128;
  using M = __m128;
  static constexpr int W = 4, kSplat = 1, kColumns = 4;
  GG_LANE V zero() { return _mm_setzero_ps(); }
  GG_LANE V set1(T x) { return _mm_set1_ps(x); }
  GG_LANE V load(const T *p) { return _mm_load_ps(p); }
  GG_LANE V loadu(const T *p) { return _mm_loadu_ps(p); }
  GG_LANE void store(T *p, V v) { _mm_store_ps(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm_storeu_ps(p, v); }
  GG_LANE V loadFirst(const T *p, int n) {
    // The aligned load below faults on a misaligned address, hence alignas; the zero initialiser
    // fills the lanes from n up.
    alignas(16) T b[4] = {};
    for (int i = 0; i < n; ++i) b[i] = p[i];
    return _mm_load_ps(b);
  }
  GG_LANE V loadOne(const T *p) { return _mm_load_ss(p); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_ss(p, v); }
  // Reads a single float, matching kSplat = 1, and needs no alignment or duplicated data, unlike
  // the double version.
  GG_LANE V loadSplat(const T *p) { return _mm_set1_ps(*p); }
  GG_LANE V mul(V a, V b) {
    __asm__("mulps %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  GG_LANE V add(V a, V b) {
    __asm__("addps %1, %0" : "+x"(a) : "x"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm_add_ps(a, b); }
  GG_LANE void accumulate(V &sum, V term) { sum = add(term, sum); }
  GG_LANE M firstLanes(int n) {
    // A signed comparison of lane indices with n: n = 3 selects lanes 0 to 2, and zero or a
    // negative n selects none.
    return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(n)));
  }
  GG_LANE V select(M m, V yes, V no) { return _mm_or_ps(_mm_and_ps(m, yes), _mm_andnot_ps(m, no)); }
  GG_LANE V loadMasked(const T *p, M) { return loadu(p); }
  GG_LANE void storeMasked(T *p, M m, V v, V old) { storeu(p, select(m, v, old)); }
  GG_LANE void stream(T *p, V v) { _mm_stream_ps(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    const V t0 = _mm_loadu_ps(rows[0] + at), t1 = _mm_loadu_ps(rows[1] + at);
    const V t2 = _mm_loadu_ps(rows[2] + at), t3 = _mm_loadu_ps(rows[3] + at);
    // lo0 is {r0[0], r1[0], r0[1], r1[1]} and lo1 the same for rows 2 and 3; the hi pair holds
    // elements 2 and 3.
    const V lo0 = _mm_unpacklo_ps(t0, t1), hi0 = _mm_unpackhi_ps(t0, t1);
    const V lo1 = _mm_unpacklo_ps(t2, t3), hi1 = _mm_unpackhi_ps(t2, t3);
    out[0] = _mm_movelh_ps(lo0, lo1);
    // movehl puts the upper half of its second argument in the low lanes, so lo0 comes second to
    // keep the rows in order: {r0[1], r1[1], r2[1], r3[1]}.
    out[1] = _mm_movehl_ps(lo1, lo0);
    out[2] = _mm_movelh_ps(hi0, hi1);
    out[3] = _mm_movehl_ps(hi1, hi0);
  }
};

}  // namespace
}  // namespace gg::simd

#undef GG_LANE

#endif
