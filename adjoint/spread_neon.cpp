// The neon unit of the spreading kernels: the family's window loop
// (adjoint/spread_window.h) compiled for the lanes of simd/lanes_neon.h,
// 128-bit vectors of two doubles or four floats.  It defines the unit's
// table alone (tests/check_kernels.sh).
#if defined(__aarch64__)
#include "simd/lanes_neon.h"
// The lanes first: the family's code takes their target attribute.
#include "adjoint/spread_window.h"

namespace gg::detail {
const SpreadKernels kSpreadNeon = spreadKernels<simd::NeonF64, simd::NeonF32>();
}  // namespace gg::detail
#endif
