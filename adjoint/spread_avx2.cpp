// The avx2 unit of the spreading kernels: the family's window loop
// (adjoint/spread_window.h) compiled for the lanes of simd/lanes_avx2.h,
// 256-bit vectors of four doubles or eight floats.  It defines the unit's
// table alone (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// The lanes first: the family's code takes their target attribute.
#include "adjoint/spread_window.h"

namespace gg::detail {
const SpreadKernels kSpreadAvx2 = spreadKernels<simd::Avx2F64, simd::Avx2F32>();
}  // namespace gg::detail
#endif
