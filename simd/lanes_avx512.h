// avx512 lane traits (see lanes.h): 512-bit vectors, 8 doubles or 16
// floats, opmask registers for masks.  The unit needs AVX512F, DQ, BW and VL
// and an OS that saves the opmask and ZMM state (common/dispatch.cpp).
#pragma once

#if defined(__x86_64__)

// GCC 12's AVX-512 headers pass an uninitialised "undefined" vector to the
// masked builtins behind plain intrinsics (unpack, shuffle, extract), which
// its own flow analysis then reports; the pragma must precede the headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstddef>

#include "simd/lanes.h"

#define GG_UNIT_TARGET __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))
#define GG_LANE GG_UNIT_TARGET __attribute__((always_inline)) static inline

namespace gg::simd {
namespace {

struct Avx512F64 {
  using T = double;
  using V = __m512d;
  using M = __mmask8;
  static constexpr int W = 8, kSplat = 1, kColumns = 2;
  GG_LANE V zero() { return _mm512_setzero_pd(); }
  GG_LANE V set1(T x) { return _mm512_set1_pd(x); }
  GG_LANE V load(const T *p) { return _mm512_load_pd(p); }
  GG_LANE V loadu(const T *p) { return _mm512_loadu_pd(p); }
  GG_LANE void store(T *p, V v) { _mm512_store_pd(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm512_storeu_pd(p, v); }
  GG_LANE M firstLanes(int n) { return static_cast<M>((1u << n) - 1u); }
  GG_LANE V loadFirst(const T *p, int n) { return _mm512_maskz_loadu_pd(firstLanes(n), p); }
  GG_LANE V loadOne(const T *p) { return _mm512_zextpd128_pd512(_mm_load_sd(p)); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_sd(p, _mm512_castpd512_pd128(v)); }
  GG_LANE V loadSplat(const T *p) { return _mm512_set1_pd(*p); }
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("vmulpd %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    __asm__("vaddpd %1, %0, %0" : "+v"(a) : "vm"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm512_add_pd(a, b); }
  GG_LANE void accumulate(V &sum, V term) {
    __asm__("vaddpd %0, %1, %0" : "+v"(sum) : "v"(term));
  }
  GG_LANE V select(M m, V yes, V no) { return _mm512_mask_blend_pd(m, no, yes); }
  GG_LANE V loadMasked(const T *p, M m) { return _mm512_maskz_loadu_pd(m, p); }
  GG_LANE void storeMasked(T *p, M m, V v, V) { _mm512_mask_storeu_pd(p, m, v); }
  GG_LANE void stream(T *p, V v) { _mm512_stream_pd(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  // 128-bit part h of t0 holds the load of row 2h, of t1 that of row 2h + 1.
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    V t0 = _mm512_zextpd128_pd512(_mm_loadu_pd(rows[0] + at));
    V t1 = _mm512_zextpd128_pd512(_mm_loadu_pd(rows[1] + at));
    t0 = _mm512_insertf64x2(t0, _mm_loadu_pd(rows[2] + at), 1);
    t1 = _mm512_insertf64x2(t1, _mm_loadu_pd(rows[3] + at), 1);
    t0 = _mm512_insertf64x2(t0, _mm_loadu_pd(rows[4] + at), 2);
    t1 = _mm512_insertf64x2(t1, _mm_loadu_pd(rows[5] + at), 2);
    t0 = _mm512_insertf64x2(t0, _mm_loadu_pd(rows[6] + at), 3);
    t1 = _mm512_insertf64x2(t1, _mm_loadu_pd(rows[7] + at), 3);
    out[0] = _mm512_unpacklo_pd(t0, t1);
    out[1] = _mm512_unpackhi_pd(t0, t1);
  }
};

struct Avx512F32 {
  using T = float;
  using V = __m512;
  using M = __mmask16;
  static constexpr int W = 16, kSplat = 1, kColumns = 4;
  GG_LANE V zero() { return _mm512_setzero_ps(); }
  GG_LANE V set1(T x) { return _mm512_set1_ps(x); }
  GG_LANE V load(const T *p) { return _mm512_load_ps(p); }
  GG_LANE V loadu(const T *p) { return _mm512_loadu_ps(p); }
  GG_LANE void store(T *p, V v) { _mm512_store_ps(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm512_storeu_ps(p, v); }
  GG_LANE M firstLanes(int n) { return static_cast<M>((1u << n) - 1u); }
  GG_LANE V loadFirst(const T *p, int n) { return _mm512_maskz_loadu_ps(firstLanes(n), p); }
  GG_LANE V loadOne(const T *p) { return _mm512_zextps128_ps512(_mm_load_ss(p)); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_ss(p, _mm512_castps512_ps128(v)); }
  GG_LANE V loadSplat(const T *p) { return _mm512_set1_ps(*p); }
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("vmulps %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    __asm__("vaddps %1, %0, %0" : "+v"(a) : "vm"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm512_add_ps(a, b); }
  GG_LANE void accumulate(V &sum, V term) {
    __asm__("vaddps %0, %1, %0" : "+v"(sum) : "v"(term));
  }
  GG_LANE V select(M m, V yes, V no) { return _mm512_mask_blend_ps(m, no, yes); }
  GG_LANE V loadMasked(const T *p, M m) { return _mm512_maskz_loadu_ps(m, p); }
  GG_LANE void storeMasked(T *p, M m, V v, V) { _mm512_mask_storeu_ps(p, m, v); }
  GG_LANE void stream(T *p, V v) { _mm512_stream_ps(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  // 128-bit part h of t_i holds the load of row 4h + i; unpack and shuffle
  // make the 4 x 4 transpose within each part.
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    V t[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      t[i] = _mm512_zextps128_ps512(_mm_loadu_ps(rows[i] + at));
      t[i] = _mm512_insertf32x4(t[i], _mm_loadu_ps(rows[i + 4] + at), 1);
      t[i] = _mm512_insertf32x4(t[i], _mm_loadu_ps(rows[i + 8] + at), 2);
      t[i] = _mm512_insertf32x4(t[i], _mm_loadu_ps(rows[i + 12] + at), 3);
    }
    const V lo0 = _mm512_unpacklo_ps(t[0], t[1]), hi0 = _mm512_unpackhi_ps(t[0], t[1]);
    const V lo1 = _mm512_unpacklo_ps(t[2], t[3]), hi1 = _mm512_unpackhi_ps(t[2], t[3]);
    out[0] = _mm512_shuffle_ps(lo0, lo1, 0x44);
    out[1] = _mm512_shuffle_ps(lo0, lo1, 0xEE);
    out[2] = _mm512_shuffle_ps(hi0, hi1, 0x44);
    out[3] = _mm512_shuffle_ps(hi0, hi1, 0xEE);
  }
};

}  // namespace
}  // namespace gg::simd

#undef GG_LANE

#endif
