// The window loops of the spreading kernels' vector units, one table per
// unit (spread_<unit>.cpp).  The dispatcher (spread.cpp) picks a table by
// path and hands its window loop to the frame (spread_grid.h).  A table
// exists only where its unit's file is compiled (the architecture
// simd/units.h gives the unit), and may be used only where
// simd::supported().
#pragma once

#include "adjoint/spread_grid.h"
#include "common/simd.h"

namespace gg::detail {

struct SpreadKernels {
  spreading::WindowKernel<double> f64;  // Uproj
  spreading::WindowKernel<float> f32;   // Uproj_single_prec
};

// kSpread<Name> for each unit of simd/units.h.
GG_DECLARE_UNIT_TABLES(const SpreadKernels kSpread)

}  // namespace gg::detail
