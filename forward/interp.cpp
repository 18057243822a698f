// Dispatch of the interpolation kernels to the path of this process.
#include "forward/interp.h"

#include "forward/interp_paths.h"
#include "reference/reference.h"

namespace gg {
namespace {

// The table of path p, or null for the reference kernels (scalar, or a
// unit this architecture does not compile).
const detail::InterpKernels *kernelsOf(simd::Path p) {
  switch (p) {
#if defined(__x86_64__)
    case simd::Path::sse2: return &detail::kInterpSse2;
    case simd::Path::avx2: return &detail::kInterpAvx2;
    case simd::Path::avx512: return &detail::kInterpAvx512;
#endif
#if defined(__aarch64__)
    case simd::Path::neon: return &detail::kInterpNeon;
#endif
    default: return nullptr;
  }
}

}  // namespace

bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm) {
  const detail::InterpKernels *k = simd::supported(path) ? kernelsOf(path) : nullptr;
  if (k == nullptr) return ref::Vproj(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
  return detail::interp::runVproj(k->lanes64, k->f64, M, N, w, K, xr, xc, tau, gRe, gIm, tRe,
                                  tIm);
}

bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                            std::int32_t K, const double *xr, const double *xc, double tau,
                            const double *gRe, const double *gIm, double *tRe, double *tIm) {
  const detail::InterpKernels *k = simd::supported(path) ? kernelsOf(path) : nullptr;
  if (k == nullptr)
    return ref::Vproj_single_precision(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
  return detail::interp::runVprojSingle(k->lanes32, k->f32, M, N, w, K, xr, xc, tau, gRe, gIm,
                                        tRe, tIm);
}

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm) {
  return Vproj(simd::active(simd::Family::interp), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm) {
  return Vproj_single_precision(simd::active(simd::Family::interp), M, N, w, K, xr, xc, tau, gRe,
                                gIm, tRe, tIm);
}

}  // namespace gg
