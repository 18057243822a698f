// The neon unit of the dense kernels: the family's tile and row kernels
// (dense/dense_tiles.h) compiled for the lanes of simd/lanes_neon.h, 128-bit
// vectors of two doubles.  It defines the unit's table alone
// (tests/check_kernels.sh).
#if defined(__aarch64__)
#include "simd/lanes_neon.h"
// The lanes first: the family's code takes their target attribute.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Plain tiles of 8 rows x 6 columns, scaled ones 4 x 4.
const DenseKernels kDenseNeon = denseKernels<simd::NeonF64, 4, 6, 2, 4>();
}  // namespace gg::detail
#endif
