// sse2 path (placeholder: the reference kernels until the vector code lands).
#include "forward/interp_paths.h"

#include "reference/reference.h"

namespace gg::detail {

bool Vproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
    const double *xc, double tau, const double *gRe, const double *gIm, double *tRe, double *tIm) {
  return ref::Vproj(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

bool Vproj_single_precision_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
    const double *xc, double tau, const double *gRe, const double *gIm, double *tRe, double *tIm) {
  return ref::Vproj_single_precision(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
}

}  // namespace gg::detail
