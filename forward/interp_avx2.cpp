// The avx2 unit of the interpolation kernels: the family's window sums
// (forward/interp_sums.h) compiled for the lanes of simd/lanes_avx2.h,
// 256-bit vectors of four doubles or eight floats.  It defines the unit's
// table alone (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// The lanes first: the family's code takes their target attribute.
#include "forward/interp_sums.h"

namespace gg::detail {
const InterpKernels kInterpAvx2 = interpKernels<simd::Avx2F64, simd::Avx2F32>();
}  // namespace gg::detail
#endif
