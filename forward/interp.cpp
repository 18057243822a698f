// Dispatch of the interpolation kernels to the path of this process.
#include "forward/interp.h"

#include "forward/interp_paths.h"
#include "forward/interp_tables.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::InterpKernels *kernelsOf(simd::Path p) {
  static const simd::UnitTables<detail::InterpKernels> tables = GG_UNIT_TABLES(detail::kInterp);
  return simd::tableFor(p, tables);
}

}  // namespace

// The reference kernels compute the factors themselves: the same ones.
bool Vproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *gRe, const double *gIm,
           double *tRe, double *tIm, const void *factors) {
  const detail::InterpKernels *k = kernelsOf(path);
  if (k == nullptr) return ref::Vproj(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
  return detail::interp::runVproj(k->lanes64, k->f64, M, N, w, K, xr, xc, tau, gRe, gIm, tRe,
                                  tIm, factors);
}

bool Vproj_single_precision(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                            std::int32_t K, const double *xr, const double *xc, double tau,
                            const double *gRe, const double *gIm, double *tRe, double *tIm,
                            const void *factors) {
  const detail::InterpKernels *k = kernelsOf(path);
  if (k == nullptr)
    return ref::Vproj_single_precision(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm);
  return detail::interp::runVprojSingle(k->lanes32, k->f32, M, N, w, K, xr, xc, tau, gRe, gIm,
                                        tRe, tIm, factors);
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

std::size_t VprojFactorBytes(std::int32_t K, bool single) {
  return detail::interp::factorBytes(K, single);
}

void VprojFactors(std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                  bool single, void *factors) {
  detail::interp::fillFactors(w, K, xr, xc, tau, single, factors);
}

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm, const void *factors) {
  return Vproj(simd::active(simd::Family::interp), M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm,
               factors);
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm, const void *factors) {
  return Vproj_single_precision(simd::active(simd::Family::interp), M, N, w, K, xr, xc, tau, gRe,
                                gIm, tRe, tIm, factors);
}

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm) {
  return Vproj(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, nullptr);
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm) {
  return Vproj_single_precision(M, N, w, K, xr, xc, tau, gRe, gIm, tRe, tIm, nullptr);
}

}  // namespace gg
