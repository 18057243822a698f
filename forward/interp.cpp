// Dispatch of the interpolation kernels to the path of this process.
#include "forward/interp.h"

#include "forward/interp_paths.h"
#include "forward/interp_tables.h"
#include "reference/reference.h"

namespace gg {

bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm, const void *factors) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::Vproj_avx2(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, factors);
    case simd::Path::sse2:
      return detail::Vproj_sse2(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, factors);
#else
    default: (void)factors; break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  // The reference kernels compute the factors themselves: the same ones.
  return ref::Vproj(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *gRe, const double *gIm, double *tRe, double *tIm,
                       const void *factors) {
  switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
    case simd::Path::avx2:
      return detail::Vproj_single_precision_avx2(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                                                 factors);
    case simd::Path::sse2:
      return detail::Vproj_single_precision_sse2(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                                                 factors);
#else
    default: (void)factors; break;  // only the reference kernels on this architecture
#endif
    case simd::Path::scalar: break;
  }
  return ref::Vproj_single_precision(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm) {
  return Vproj(simd::active(), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *gRe,
                       const double *gIm, double *tRe, double *tIm) {
  return Vproj_single_precision(simd::active(), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

std::size_t VprojFactorBytes(std::int32_t K, bool single) {
  return detail::interp::factorBytes(K, single);
}

void VprojFactors(std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                  bool single, void *factors) {
  detail::interp::fillFactors(w, K, xr, xc, tau, single, factors);
}

bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm) {
  return Vproj(path, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, nullptr);
}

bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                            std::int32_t K, const double *xr, const double *xc, double tau,
                            const double *gRe, const double *gIm, double *tRe, double *tIm) {
  return Vproj_single_precision(path, M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, nullptr);
}

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm, const void *factors) {
  return Vproj(simd::active(), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, factors);
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm, const void *factors) {
  return Vproj_single_precision(simd::active(), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
                                factors);
}

}  // namespace gg
