// avx2 path of the spreading kernels: the shared window loop on 256-bit
// vectors (four double or eight float rows of a window per vector).  Every
// function here that touches AVX2 carries the avx2 target attribute and has
// internal linkage.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"

namespace gg::detail {
namespace {

#define GG_SPREAD_TARGET __attribute__((target("avx2")))
#define GG_LANE_OP GG_SPREAD_TARGET __attribute__((always_inline)) static inline

struct Lanes64 {
  using T = double;
  using V = __m256d;
  static constexpr int W = 4;
  GG_LANE_OP V set1(T x) { return _mm256_set1_pd(x); }
  GG_LANE_OP V load(const T *p) { return _mm256_load_pd(p); }
  GG_LANE_OP V loadu(const T *p) { return _mm256_loadu_pd(p); }
  GG_LANE_OP void storeu(T *p, V v) { _mm256_storeu_pd(p, v); }
  GG_LANE_OP V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  GG_LANE_OP V add(V a, V b) { return _mm256_add_pd(a, b); }
  GG_LANE_OP V select(V mask, V yes, V no) { return _mm256_blendv_pd(no, yes, mask); }
  GG_LANE_OP V firstLanes(int n) {
    const __m256i lane = _mm256_setr_epi64x(0, 1, 2, 3);
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), lane));
  }
  GG_LANE_OP V loadOne(const T *p) { return _mm256_zextpd128_pd256(_mm_load_sd(p)); }
  GG_LANE_OP void storeOne(T *p, V v) { _mm_store_sd(p, _mm256_castpd256_pd128(v)); }
};

struct Lanes32 {
  using T = float;
  using V = __m256;
  static constexpr int W = 8;
  GG_LANE_OP V set1(T x) { return _mm256_set1_ps(x); }
  GG_LANE_OP V load(const T *p) { return _mm256_load_ps(p); }
  GG_LANE_OP V loadu(const T *p) { return _mm256_loadu_ps(p); }
  GG_LANE_OP void storeu(T *p, V v) { _mm256_storeu_ps(p, v); }
  GG_LANE_OP V mul(V a, V b) { return _mm256_mul_ps(a, b); }
  GG_LANE_OP V add(V a, V b) { return _mm256_add_ps(a, b); }
  GG_LANE_OP V select(V mask, V yes, V no) { return _mm256_blendv_ps(no, yes, mask); }
  GG_LANE_OP V firstLanes(int n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane));
  }
  GG_LANE_OP V loadOne(const T *p) { return _mm256_zextps128_ps256(_mm_load_ss(p)); }
  GG_LANE_OP void storeOne(T *p, V v) { _mm_store_ss(p, _mm256_castps256_ps128(v)); }
};

#include "adjoint/spread_window.h"

#undef GG_LANE_OP
#undef GG_SPREAD_TARGET

}  // namespace

bool Uproj_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
                double *outIm, const void *factors) {
  return spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, &spreadAny<Lanes64>,
                        factors);
}

bool Uproj_single_prec_avx2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *dRe,
                            const double *dIm, double *outRe, double *outIm, const void *factors) {
  return spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, &spreadAny<Lanes32>,
                        factors);
}

}  // namespace gg::detail
