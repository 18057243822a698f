// Dispatch of the spreading kernels: the call's path picks a unit's table,
// whose window loop the frame (spread_grid.h) runs; the reference kernels
// run on the scalar path.
#include "adjoint/spread.h"

#include "adjoint/spread_grid.h"
#include "adjoint/spread_paths.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::SpreadKernels *kernelsOf(const KernelOptions &o) {
  static const simd::UnitTables<detail::SpreadKernels> tables = GG_UNIT_TABLES(detail::kSpread);
  return simd::tableFor(o.path.value_or(simd::active(simd::Family::spread)), tables);
}

}  // namespace

// The reference kernels compute the factors themselves: the same ones.
bool Uproj(const Geometry &g, ConstPlanes d, Planes out, const KernelOptions &o) {
  const detail::SpreadKernels *k = kernelsOf(o);
  if (k == nullptr)
    return ref::Uproj(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, d.re, d.im, out.re, out.im);
  return detail::spreading::run(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, d.re, d.im, out.re,
                                out.im, k->f64, o.factors);
}

bool Uproj_single_prec(const Geometry &g, ConstPlanes d, Planes out, const KernelOptions &o) {
  const detail::SpreadKernels *k = kernelsOf(o);
  if (k == nullptr)
    return ref::Uproj_single_prec(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, d.re, d.im, out.re,
                                  out.im);
  return detail::spreading::run(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, d.re, d.im, out.re,
                                out.im, k->f32, o.factors);
}

std::size_t UprojFactorBytes(std::int32_t K, bool single) {
  return detail::spreading::factorBytes(K, single);
}

void UprojFactors(const Geometry &g, bool single, void *factors) {
  detail::spreading::fillFactors(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, single, factors);
}

}  // namespace gg
