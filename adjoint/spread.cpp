// Dispatch of the spreading kernels to the path of this process.
#include "adjoint/spread.h"

#include "adjoint/spread_paths.h"
#include "reference/reference.h"

namespace gg {

bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2: return detail::Uproj_avx2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
    case simd::Path::sse2: return detail::Uproj_sse2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
#else
    default: break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  return ref::Uproj(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::Uproj_single_prec_avx2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
    case simd::Path::sse2:
      return detail::Uproj_single_prec_sse2(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
#else
    default: break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  return ref::Uproj_single_prec(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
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
