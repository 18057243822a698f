// avx512 unit of the spreading kernels: 512-bit vectors hold eight double
// or sixteen float rows of a window.
#if defined(__x86_64__)
#include "simd/lanes_avx512.h"
// The window loop takes the lanes' target attribute.
#include "adjoint/spread_window.h"

namespace gg::detail {
// Double and float window loops for Uproj and Uproj_single_prec.
const SpreadKernels kSpreadAvx512 = spreadKernels<simd::Avx512F64, simd::Avx512F32>();
}
#endif
