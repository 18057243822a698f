// sse2 path of the spreading kernels: the shared window loop on 128-bit
// vectors (two double or four float rows of a window per vector), the
// x86-64 baseline.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"

namespace gg::detail {
namespace {

#define GG_SPREAD_TARGET
#define GG_LANE_OP __attribute__((always_inline)) static inline

struct Lanes64 {
  using T = double;
  using V = __m128d;
  static constexpr int W = 2;
  GG_LANE_OP V set1(T x) { return _mm_set1_pd(x); }
  GG_LANE_OP V load(const T *p) { return _mm_load_pd(p); }
  GG_LANE_OP V loadu(const T *p) { return _mm_loadu_pd(p); }
  GG_LANE_OP void storeu(T *p, V v) { _mm_storeu_pd(p, v); }
  GG_LANE_OP V mul(V a, V b) { return _mm_mul_pd(a, b); }
  GG_LANE_OP V add(V a, V b) { return _mm_add_pd(a, b); }
  GG_LANE_OP V select(V mask, V yes, V no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
  }
  GG_LANE_OP V firstLanes(int n) {
    return _mm_castsi128_pd(_mm_set_epi64x(n > 1 ? -1 : 0, n > 0 ? -1 : 0));
  }
  GG_LANE_OP V loadOne(const T *p) { return _mm_load_sd(p); }
  GG_LANE_OP void storeOne(T *p, V v) { _mm_store_sd(p, v); }
};

struct Lanes32 {
  using T = float;
  using V = __m128;
  static constexpr int W = 4;
  GG_LANE_OP V set1(T x) { return _mm_set1_ps(x); }
  GG_LANE_OP V load(const T *p) { return _mm_load_ps(p); }
  GG_LANE_OP V loadu(const T *p) { return _mm_loadu_ps(p); }
  GG_LANE_OP void storeu(T *p, V v) { _mm_storeu_ps(p, v); }
  GG_LANE_OP V mul(V a, V b) { return _mm_mul_ps(a, b); }
  GG_LANE_OP V add(V a, V b) { return _mm_add_ps(a, b); }
  GG_LANE_OP V select(V mask, V yes, V no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
  }
  GG_LANE_OP V firstLanes(int n) {
    return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(n)));
  }
  GG_LANE_OP V loadOne(const T *p) { return _mm_load_ss(p); }
  GG_LANE_OP void storeOne(T *p, V v) { _mm_store_ss(p, v); }
};

#include "adjoint/spread_window.h"

#undef GG_LANE_OP
#undef GG_SPREAD_TARGET

}  // namespace

bool Uproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
                double *outIm, const void *factors) {
  return spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, &spreadAny<Lanes64>,
                        factors);
}

bool Uproj_single_prec_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *dRe,
                            const double *dIm, double *outRe, double *outIm, const void *factors) {
  return spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, &spreadAny<Lanes32>,
                        factors);
}

}  // namespace gg::detail
