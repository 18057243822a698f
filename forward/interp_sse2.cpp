// The sse2 unit of the interpolation kernels: the family's window sums
// (forward/interp_sums.h) compiled for the lanes of simd/lanes_sse2.h,
// 128-bit vectors of two doubles or four floats.  It defines the unit's
// table alone (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_sse2.h"
// The lanes first: the family's code takes their target attribute.
#include "forward/interp_sums.h"

namespace gg::detail {
const InterpKernels kInterpSse2 = interpKernels<simd::Sse2F64, simd::Sse2F32>();
}  // namespace gg::detail
#endif
