// Dispatch of the interpolation kernels: the call's path picks a unit's
// table, whose window sums the frame (interp_tables.h) runs; the reference
// kernels run on the scalar path.
#include "forward/interp.h"

#include "forward/interp_paths.h"
#include "forward/interp_tables.h"
#include "reference/reference.h"

namespace gg {
namespace {

const detail::InterpKernels *kernelsOf(const KernelOptions &o) {
  static const simd::UnitTables<detail::InterpKernels> tables = GG_UNIT_TABLES(detail::kInterp);
  return simd::tableFor(o.path.value_or(simd::active(simd::Family::interp)), tables);
}

}  // namespace

// The reference kernels compute the factors themselves: the same ones.
bool Vproj(const Geometry &g, ConstPlanes grid, Planes t, const KernelOptions &o) {
  const detail::InterpKernels *k = kernelsOf(o);
  if (k == nullptr)
    return ref::Vproj(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, grid.re, grid.im, t.re, t.im);
  return detail::interp::runVproj(k->lanes64, k->f64, g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau,
                                  grid.re, grid.im, t.re, t.im, o.factors);
}

bool Vproj_single_precision(const Geometry &g, ConstPlanes grid, Planes t,
                            const KernelOptions &o) {
  const detail::InterpKernels *k = kernelsOf(o);
  if (k == nullptr)
    return ref::Vproj_single_precision(g.M, g.N, g.w, g.K, g.x2, g.x1, g.tau, grid.re, grid.im,
                                       t.re, t.im);
  return detail::interp::runVprojSingle(k->lanes32, k->f32, g.M, g.N, g.w, g.K, g.x2, g.x1,
                                        g.tau, grid.re, grid.im, t.re, t.im, o.factors);
}

std::size_t VprojFactorBytes(std::int32_t K, bool single) {
  return detail::interp::factorBytes(K, single);
}

void VprojFactors(const Geometry &g, bool single, void *factors) {
  detail::interp::fillFactors(g.w, g.K, g.x2, g.x1, g.tau, single, factors);
}

}  // namespace gg
