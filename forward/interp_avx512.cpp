// avx512 unit of the interpolation kernels: eight double or sixteen float
// points per 512-bit vector.
#if defined(__x86_64__)
#include "simd/lanes_avx512.h"
// The window sums take the lanes' target attribute.
#include "forward/interp_sums.h"

namespace gg::detail {
// Double and float window sums for Vproj and Vproj_single_precision.
const InterpKernels kInterpAvx512 = interpKernels<simd::Avx512F64, simd::Avx512F32>();
}
#endif
