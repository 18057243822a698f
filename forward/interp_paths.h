// The window sums of the interpolation kernels' vector units, one table per
// unit (interp_<unit>.cpp).  The dispatcher (interp.cpp) picks a table by
// path and hands its window sums to the frame (interp_tables.h).  A table
// exists only where its unit's file is compiled (the architecture
// simd/units.h gives the unit), and may be used only where
// simd::supported().
#pragma once

#include "forward/interp_tables.h"
#include "common/simd.h"

namespace gg::detail {

struct InterpKernels {
  int lanes64;                       // points per call of f64's vectors
  interp::WindowSums<double> f64;    // Vproj
  int lanes32;
  interp::WindowSums<float> f32;     // Vproj_single_precision
};

// kInterp<Name> for each unit of simd/units.h.
GG_DECLARE_UNIT_TABLES(const InterpKernels kInterp)

}  // namespace gg::detail
