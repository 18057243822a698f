// neon unit of the dense kernels (aarch64): two doubles per vector, 32
// vector registers.
#if defined(__aarch64__)
#include "simd/lanes_neon.h"
#include "dense/dense_tiles.h"

namespace gg::detail {

// Plain tiles of 8 rows x 6 columns, scaled ones 4 x 4.
const DenseKernels kDenseNeon = denseKernels<simd::NeonF64, 4, 6, 2, 4>();

}  // namespace gg::detail
#endif
