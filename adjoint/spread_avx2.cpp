// avx2 unit of the spreading kernels: the shared window loop on 256-bit
// vectors, four double or eight float window rows each.
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// (after the lanes, whose target it takes)
#include "adjoint/spread_window.h"

namespace gg::detail {
const SpreadKernels kSpreadAvx2 = spreadKernels<simd::Avx2F64, simd::Avx2F32>();
}  // namespace gg::detail
#endif
