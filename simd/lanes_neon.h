// neon lane traits (see lanes.h): 128-bit vectors, 2 doubles or 4 floats,
// the aarch64 baseline.  Arm's rule for two NaN operands differs from x86's
// (a signalling NaN wins over a quiet one), so only the order of the
// operands is pinned here, as on x86.
#pragma once

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "simd/lanes.h"

#define GG_UNIT_TARGET
// Forces each lane operation inline into its caller and makes it a static member, so the traits
// are called without an object. The macro is undefined again at the end of the header.
#define GG_LANE __attribute__((always_inline)) static inline

namespace gg::simd {
namespace {

// Stateless set of operations on two doubles, passed around as a type. A mask from firstLanes has
// all bits set or clear in each lane, which select depends on because it blends bit by bit.
struct NeonF64 {
  using T = double;
  using V = float64x2_t;
  using M = uint64x2_t;
  // kSplat is the number of elements loadSplat reads: here it reads one and duplicates it.
  static constexpr int W = 2, kSplat = 1, kColumns = 2;
  GG_LANE V zero() { return vdupq_n_f64(0.0); }
  GG_LANE V set1(T x) { return vdupq_n_f64(x); }
  GG_LANE V load(const T *p) { return vld1q_f64(p); }
  GG_LANE V loadu(const T *p) { return vld1q_f64(p); }
  GG_LANE void store(T *p, V v) { vst1q_f64(p, v); }
  GG_LANE void storeu(T *p, V v) { vst1q_f64(p, v); }
  // The count is ignored: with two lanes the only partial load is one element, so p[0] is read
  // even for a count of 0.
  GG_LANE V loadFirst(const T *p, int) { return vsetq_lane_f64(p[0], vdupq_n_f64(0.0), 0); }
  GG_LANE V loadOne(const T *p) { return vsetq_lane_f64(p[0], vdupq_n_f64(0.0), 0); }
  GG_LANE void storeOne(T *p, V v) { vst1q_lane_f64(p, v, 0); }
  GG_LANE V loadSplat(const T *p) { return vld1q_dup_f64(p); }
  // Assembly keeps a as the first operand and stops the compiler from swapping the operands or
  // fusing the product with a later add. Either could change the result's bits; addAny leaves that
  // freedom.
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("fmul %0.2d, %1.2d, %2.2d" : "=w"(r) : "w"(a), "w"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    V r;
    __asm__("fadd %0.2d, %1.2d, %2.2d" : "=w"(r) : "w"(a), "w"(b));
    return r;
  }
  GG_LANE V addAny(V a, V b) { return vaddq_f64(a, b); }
  // The new term goes first, so when term and sum are both quiet NaNs the term's payload survives.
  GG_LANE void accumulate(V &sum, V term) { sum = add(term, sum); }
  GG_LANE M firstLanes(int n) {
    // Compares lane indices with n: n = 1 gives {all ones, 0}. The comparison is unsigned, so a
    // negative n would select both lanes.
    const std::uint64_t lanes[2] = {0, 1};
    return vcltq_u64(vld1q_u64(lanes), vdupq_n_u64(static_cast<std::uint64_t>(n)));
  }
  GG_LANE V select(M m, V yes, V no) { return vbslq_f64(m, yes, no); }
  // The mask is ignored and the whole vector is read, so both elements must be readable and the
  // unselected lane keeps its memory value.
  GG_LANE V loadMasked(const T *p, M) { return loadu(p); }
  // Writes both lanes, putting old back where the mask is clear; old must therefore hold what
  // memory has there.
  GG_LANE void storeMasked(T *p, M m, V v, V old) { storeu(p, select(m, v, old)); }
  // An ordinary store, which is why streamFence has nothing to do.
  GG_LANE void stream(T *p, V v) { vst1q_f64(p, v); }
  GG_LANE void streamFence() {}
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    const V a = vld1q_f64(rows[0] + at), b = vld1q_f64(rows[1] + at);
    out[0] = vzip1q_f64(a, b);
    out[1] = vzip2q_f64(a, b);
  }
};

struct NeonF32 {
  using T = float;
  using V = float32x4_t;
  using M = uint32x4_t;
  static constexpr int W = 4, kSplat = 1, kColumns = 4;
  GG_LANE V zero() { return vdupq_n_f32(0.0f); }
  GG_LANE V set1(T x) { return vdupq_n_f32(x); }
  GG_LANE V load(const T *p) { return vld1q_f32(p); }
  GG_LANE V loadu(const T *p) { return vld1q_f32(p); }
  GG_LANE void store(T *p, V v) { vst1q_f32(p, v); }
  GG_LANE void storeu(T *p, V v) { vst1q_f32(p, v); }
  GG_LANE V loadFirst(const T *p, int n) {
    // Copies through a zeroed buffer so that nothing past p[n-1] is read: n = 3 gives {p0, p1, p2,
    // 0}. n must not exceed 4.
    T b[4] = {};
    for (int i = 0; i < n; ++i) b[i] = p[i];
    return vld1q_f32(b);
  }
  GG_LANE V loadOne(const T *p) { return vsetq_lane_f32(p[0], vdupq_n_f32(0.0f), 0); }
  GG_LANE void storeOne(T *p, V v) { vst1q_lane_f32(p, v, 0); }
  GG_LANE V loadSplat(const T *p) { return vld1q_dup_f32(p); }
  GG_LANE V mul(V a, V b) {
    V r;
    __asm__("fmul %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a), "w"(b));
    return r;
  }
  GG_LANE V add(V a, V b) {
    V r;
    __asm__("fadd %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a), "w"(b));
    return r;
  }
  GG_LANE V addAny(V a, V b) { return vaddq_f32(a, b); }
  GG_LANE void accumulate(V &sum, V term) { sum = add(term, sum); }
  GG_LANE M firstLanes(int n) {
    const std::uint32_t lanes[4] = {0, 1, 2, 3};
    return vcltq_u32(vld1q_u32(lanes), vdupq_n_u32(static_cast<std::uint32_t>(n)));
  }
  GG_LANE V select(M m, V yes, V no) { return vbslq_f32(m, yes, no); }
  GG_LANE V loadMasked(const T *p, M) { return loadu(p); }
  GG_LANE void storeMasked(T *p, M m, V v, V old) { storeu(p, select(m, v, old)); }
  GG_LANE void stream(T *p, V v) { vst1q_f32(p, v); }
  GG_LANE void streamFence() {}
  // Zips of rows (0, 2) and (1, 3), then of those: the 4 x 4 transpose.
  GG_LANE void columns(const T *const *rows, std::ptrdiff_t at, V *out) {
    const V t0 = vld1q_f32(rows[0] + at), t1 = vld1q_f32(rows[1] + at);
    const V t2 = vld1q_f32(rows[2] + at), t3 = vld1q_f32(rows[3] + at);
    // a becomes {r0[0], r2[0], r0[1], r2[1]} and b the same for rows 1 and 3, so zipping them
    // yields columns 0 and 1; c and d hold the upper halves for columns 2 and 3.
    const V a = vzip1q_f32(t0, t2), b = vzip1q_f32(t1, t3);
    const V c = vzip2q_f32(t0, t2), d = vzip2q_f32(t1, t3);
    out[0] = vzip1q_f32(a, b);
    out[1] = vzip2q_f32(a, b);
    out[2] = vzip1q_f32(c, d);
    out[3] = vzip2q_f32(c, d);
  }
};

}  // namespace
}  // namespace gg::simd

#undef GG_LANE

#endif
