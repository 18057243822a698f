// Dispatch of the spreading kernels to the path of this process.
#include "adjoint/spread.h"

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"
#include "reference/reference.h"

namespace gg {

bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm, const void *factors) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::Uproj_avx2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, factors);
    case simd::Path::sse2:
      return detail::Uproj_sse2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, factors);
#else
    default: (void)factors; break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  // The reference kernels compute the factors themselves: the same ones.
  return ref::Uproj(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm,
                       const void *factors) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::Uproj_single_prec_avx2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm,
                                            factors);
    case simd::Path::sse2:
      return detail::Uproj_single_prec_sse2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm,
                                            factors);
#else
    default: (void)factors; break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  return ref::Uproj_single_prec(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm) {
  return Uproj(path, M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, nullptr);
}

bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm) {
  return Uproj_single_prec(path, M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, nullptr);
}

std::size_t UprojFactorBytes(std::int32_t K, bool single) {
  return detail::spreading::factorBytes(K, single);
}

void UprojFactors(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                  const double *xr, const double *xc, double tau, bool single, void *factors) {
  detail::spreading::fillFactors(M, N, w, K, xr, xc, tau, single, factors);
}

bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm, const void *factors) {
  return Uproj(simd::active(), M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, factors);
}

bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm, const void *factors) {
  return Uproj_single_prec(simd::active(), M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm,
                           factors);
}

bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm) {
  return Uproj(simd::active(), M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm) {
  return Uproj_single_prec(simd::active(), M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

}  // namespace gg
