// neon unit of the spreading kernels (aarch64): 128-bit vectors, as sse2.
#if defined(__aarch64__)
#include "simd/lanes_neon.h"
#include "adjoint/spread_window.h"

namespace gg::detail {

const SpreadKernels kSpreadNeon = spreadKernels<simd::NeonF64, simd::NeonF32>();

}  // namespace gg::detail
#endif
