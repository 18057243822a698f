// avx512 unit of the dense kernels: eight doubles per 512-bit vector.
#if defined(__x86_64__)
#include "simd/lanes_avx512.h"
// The tiles take the lanes' target attribute.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Plain tiles of 24 rows x 8 columns, scaled ones 24 x 6: 24 and 18
// accumulators of the 32 vector registers.
const DenseKernels kDenseAvx512 = denseKernels<simd::Avx512F64, 3, 8, 3, 6>();
}
#endif
