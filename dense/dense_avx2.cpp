// avx2 unit of the dense kernels: four doubles per vector.
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// (after the lanes, whose target it takes)
#include "dense/dense_tiles.h"

namespace gg::detail {
// Plain tiles of 8 rows x 6 columns, scaled ones 8 x 4.
const DenseKernels kDenseAvx2 = denseKernels<simd::Avx2F64, 2, 6, 2, 4>();
}  // namespace gg::detail
#endif
