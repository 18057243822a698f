// avx2 lane traits (see lanes.h): 256-bit vectors, 4 doubles or 8 floats.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>

#include "simd/lanes.h"

// Wraps AVX2 intrinsics as two stateless structs of static functions, one for double and one for
// float, under the same member names so a kernel template can take either as a parameter. Masks
// are ordinary vectors: firstLanes builds one from a lane count, and the masked loads, masked
// stores and select consume it. Arithmetic whose operand order matters goes through inline
// assembly, the rest through intrinsics. The anonymous namespace gives each including source file
// its own copy, and on targets other than x86-64 the header is empty.
#define GG_UNIT_TARGET __attribute__((target("avx2")))
// The target attribute is repeated on every member because GCC and Clang refuse to inline an
// always_inline AVX2 function into a caller built without that feature.
#define GG_LANE GG_UNIT_TARGET __attribute__((always_inline)) static inline

namespace gg::simd {
namespace {

struct Avx2F64 {
  using T = double;
  using V = __m256d;
  using M = __m256d;
  static constexpr int W = 4, kSplat = 1, kColumns = 2;
  GG_LANE V zero() { return _mm256_setzero_pd(); }
  GG_LANE V set1(T x) { return _mm256_set1_pd(x); }
  GG_LANE V load(const T *p) { return _mm256_load_pd(p); }
  GG_LANE V loadu(const T *p) { return _mm256_loadu_pd(p); }
  GG_LANE void store(T *p, V v) { _mm256_store_pd(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm256_storeu_pd(p, v); }
  // Compares n > lane index, giving all-ones or all-zero lanes: n = 3 sets lanes 0, 1, 2. A count
  // of 0 or less selects nothing, 4 or more everything.
  GG_LANE M firstLanes(int n) {
    const __m256i lane = _mm256_setr_epi64x(0, 1, 2, 3);
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), lane));
  }
  // Masked-off lanes are not accessed in memory, so p may have only n readable elements.
  GG_LANE V loadFirst(const T *p, int n) {
    return _mm256_maskload_pd(p, _mm256_castpd_si256(firstLanes(n)));
  }
  // The zext form guarantees zero upper lanes; a plain cast would leave them undefined.
  GG_LANE V loadOne(const T *p) { return _mm256_zextpd128_pd256(_mm_load_sd(p)); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_sd(p, _mm256_castpd256_pd128(v)); }
  GG_LANE V loadSplat(const T *p) { return _mm256_broadcast_sd(p); }
  // AT&T syntax lists the first source second to last, so a is first and b may come from memory.
  // The compiler can neither swap operands nor fuse across the assembly.
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("vmulpd %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    __asm__("vaddpd %1, %0, %0" : "+x"(a) : "xm"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm256_add_pd(a, b); }
  // Here term is the first source, so its NaN wins when both are NaN, while the result stays in
  // sum's register.
  GG_LANE void accumulate(V &sum, V term) {
    __asm__("vaddpd %0, %1, %0" : "+x"(sum) : "x"(term));
  }
  // blendv takes its second argument where the lane's sign bit is set, hence no before yes.
  GG_LANE V select(M m, V yes, V no) { return _mm256_blendv_pd(no, yes, m); }
  GG_LANE V loadMasked(const T *p, M m) { return _mm256_maskload_pd(p, _mm256_castpd_si256(m)); }
  // The last parameter goes unused because maskstore leaves unselected lanes in memory untouched.
  GG_LANE void storeMasked(T *p, M m, V v, V) { _mm256_maskstore_pd(p, _mm256_castpd_si256(m), v); }
  // Needs p aligned to 32 bytes. These stores are weakly ordered; streamFence orders them before
  // later stores.
  GG_LANE void stream(T *p, V v) { _mm256_stream_pd(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  // Lanes 0, 1 from rows 0, 1 in the low half, lanes 2, 3 in the high half.
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    const V t0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(rows[0] + at)),
                                      _mm_loadu_pd(rows[2] + at), 1);
    const V t1 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(rows[1] + at)),
                                      _mm_loadu_pd(rows[3] + at), 1);
    // Unpack works within each 128-bit half, so pairing rows 0|2 with 1|3 yields row order 0, 1,
    // 2, 3 without a cross-half permute.
    out[0] = _mm256_unpacklo_pd(t0, t1);
    out[1] = _mm256_unpackhi_pd(t0, t1);
  }
};

struct Avx2F32 {
  using T = float;
  using V = __m256;
  using M = __m256;
  static constexpr int W = 8, kSplat = 1, kColumns = 4;
  GG_LANE V zero() { return _mm256_setzero_ps(); }
  GG_LANE V set1(T x) { return _mm256_set1_ps(x); }
  GG_LANE V load(const T *p) { return _mm256_load_ps(p); }
  GG_LANE V loadu(const T *p) { return _mm256_loadu_ps(p); }
  GG_LANE void store(T *p, V v) { _mm256_store_ps(p, v); }
  GG_LANE void storeu(T *p, V v) { _mm256_storeu_ps(p, v); }
  GG_LANE M firstLanes(int n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane));
  }
  GG_LANE V loadFirst(const T *p, int n) {
    return _mm256_maskload_ps(p, _mm256_castps_si256(firstLanes(n)));
  }
  GG_LANE V loadOne(const T *p) { return _mm256_zextps128_ps256(_mm_load_ss(p)); }
  GG_LANE void storeOne(T *p, V v) { _mm_store_ss(p, _mm256_castps256_ps128(v)); }
  GG_LANE V loadSplat(const T *p) { return _mm256_broadcast_ss(p); }
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("vmulps %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    __asm__("vaddps %1, %0, %0" : "+x"(a) : "xm"(b));
    return a;
  }
  GG_LANE V addAny(V a, V b) { return _mm256_add_ps(a, b); }
  GG_LANE void accumulate(V &sum, V term) {
    __asm__("vaddps %0, %1, %0" : "+x"(sum) : "x"(term));
  }
  GG_LANE V select(M m, V yes, V no) { return _mm256_blendv_ps(no, yes, m); }
  GG_LANE V loadMasked(const T *p, M m) { return _mm256_maskload_ps(p, _mm256_castps_si256(m)); }
  GG_LANE void storeMasked(T *p, M m, V v, V) { _mm256_maskstore_ps(p, _mm256_castps_si256(m), v); }
  GG_LANE void stream(T *p, V v) { _mm256_stream_ps(p, v); }
  GG_LANE void streamFence() { _mm_sfence(); }
  // Half h of vector t_i holds the load of row 4h + i; unpack and shuffle
  // make the 4 x 4 transpose within each half.
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    V t[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
      t[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rows[i] + at)),
                                  _mm_loadu_ps(rows[i + 4] + at), 1);
    // Per half, lo0 is r0[0] r1[0] r0[1] r1[1] and hi0 holds elements 2 and 3 likewise.
    const V lo0 = _mm256_unpacklo_ps(t[0], t[1]), hi0 = _mm256_unpackhi_ps(t[0], t[1]);
    const V lo1 = _mm256_unpacklo_ps(t[2], t[3]), hi1 = _mm256_unpackhi_ps(t[2], t[3]);
    // 0x44 joins the low pairs of both inputs, giving column 0 as r0 r1 r2 r3; 0xEE joins the high
    // pairs, giving column 1.
    out[0] = _mm256_shuffle_ps(lo0, lo1, 0x44);
    out[1] = _mm256_shuffle_ps(lo0, lo1, 0xEE);
    out[2] = _mm256_shuffle_ps(hi0, hi1, 0x44);
    out[3] = _mm256_shuffle_ps(hi0, hi1, 0xEE);
  }
};

}  // namespace
}  // namespace gg::simd

#undef GG_LANE

#endif
