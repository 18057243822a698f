// avx2 unit of the interpolation kernels: 256-bit vectors, four double or
// eight float points each.
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// (after the lanes, whose target it takes)
#include "forward/interp_sums.h"

namespace gg::detail {
const InterpKernels kInterpAvx2 = interpKernels<simd::Avx2F64, simd::Avx2F32>();
}  // namespace gg::detail
#endif
