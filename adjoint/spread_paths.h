// The window loops of the spreading kernels' vector units, one table per
// unit (spread_<unit>.cpp).  The dispatcher (spread.cpp) picks a table by
// path and hands its window loop to the frame (spread_grid.h).  A table
// exists only where its unit's file is compiled (x86-64: sse2, avx2,
// avx512; aarch64: neon), and may be used only where simd::supported().
#pragma once

#include "adjoint/spread_grid.h"

namespace gg::detail {

struct SpreadKernels {
  spreading::WindowKernel<double> f64;  // Uproj
  spreading::WindowKernel<float> f32;   // Uproj_single_prec
};

extern const SpreadKernels kSpreadSse2, kSpreadAvx2, kSpreadAvx512, kSpreadNeon;

}  // namespace gg::detail
