// Dispatch of the spreading kernels to the path of this process.
#include "adjoint/spread.h"

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::SpreadKernels *kernelsOf(simd::Path p) {
  static const simd::UnitTables<detail::SpreadKernels> tables = GG_UNIT_TABLES(detail::kSpread);
  return simd::tableFor(p, tables);
}

}  // namespace

// The reference kernels compute the factors themselves: the same ones.
bool Uproj(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
           const double *xr, const double *xc, double tau, const double *dRe, const double *dIm,
           double *outRe, double *outIm, const void *factors) {
  const detail::SpreadKernels *k = kernelsOf(path);
  if (k == nullptr) return ref::Uproj(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
  return detail::spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, k->f64,
                                factors);
}

bool Uproj_single_prec(simd::Path path, std::int32_t M, std::int32_t N, std::int32_t w,
                       std::int32_t K, const double *xr, const double *xc, double tau,
                       const double *dRe, const double *dIm, double *outRe, double *outIm,
                       const void *factors) {
  const detail::SpreadKernels *k = kernelsOf(path);
  if (k == nullptr) return ref::Uproj_single_prec(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm);
  return detail::spreading::run(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, k->f32,
                                factors);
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
  return Uproj(simd::active(simd::Family::spread), M, N, w, K, xr, xc, tau, dRe, dIm, outRe,
               outIm, factors);
}

bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm, const void *factors) {
  return Uproj_single_prec(simd::active(simd::Family::spread), M, N, w, K, xr, xc, tau, dRe, dIm,
                           outRe, outIm, factors);
}

bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm) {
  return Uproj(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, nullptr);
}

bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm) {
  return Uproj_single_prec(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, nullptr);
}

}  // namespace gg
