// sse2 path (placeholder: the reference kernels until the vector code lands).
#include "adjoint/spread_paths.h"

#include "reference/reference.h"

namespace gg::detail {

bool Uproj_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
    const double *xc, double tau, const double *dRe, const double *dIm, double *outRe, double *outIm) {
  return ref::Uproj(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

bool Uproj_single_prec_sse2(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
    const double *xc, double tau, const double *dRe, const double *dIm, double *outRe, double *outIm) {
  return ref::Uproj_single_prec(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
}

}  // namespace gg::detail
