// The avx512 unit of the spreading kernels: the family's window loop
// (adjoint/spread_window.h) compiled for the lanes of simd/lanes_avx512.h,
// 512-bit vectors of eight doubles or sixteen floats.  It defines the unit's
// table alone (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_avx512.h"
// The lanes first: the family's code takes their target attribute.
#include "adjoint/spread_window.h"

namespace gg::detail {
const SpreadKernels kSpreadAvx512 = spreadKernels<simd::Avx512F64, simd::Avx512F32>();
}  // namespace gg::detail
#endif
