// sse2 unit of the interpolation kernels: two double or four float points
// per vector, the x86-64 baseline.
#if defined(__x86_64__)
#include "simd/lanes_sse2.h"
// The lanes first: the window sums are compiled for them.
#include "forward/interp_sums.h"

namespace gg::detail {
const InterpKernels kInterpSse2 = interpKernels<simd::Sse2F64, simd::Sse2F32>();
}
#endif
