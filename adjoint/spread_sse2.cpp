// sse2 unit of the spreading kernels: the shared window loop on 128-bit
// vectors (two double or four float window rows per vector).
#if defined(__x86_64__)
#include "simd/lanes_sse2.h"
// The lanes first: the window loop is compiled for them.
#include "adjoint/spread_window.h"

namespace gg::detail {
const SpreadKernels kSpreadSse2 = spreadKernels<simd::Sse2F64, simd::Sse2F32>();
}
#endif
