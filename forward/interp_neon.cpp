// neon unit of the interpolation kernels (aarch64): 128-bit vectors, as sse2.
#if defined(__aarch64__)
#include "simd/lanes_neon.h"
#include "forward/interp_sums.h"

namespace gg::detail {

const InterpKernels kInterpNeon = interpKernels<simd::NeonF64, simd::NeonF32>();

}  // namespace gg::detail
#endif
