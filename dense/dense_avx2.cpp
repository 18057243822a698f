// The avx2 unit of the dense kernels: the family's tile and row kernels
// (dense/dense_tiles.h) compiled for the lanes of simd/lanes_avx2.h, 256-bit
// vectors of four doubles.  It defines the unit's table alone
// (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_avx2.h"
// The lanes first: the family's code takes their target attribute.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Plain tiles of 8 rows x 6 columns, scaled ones 8 x 4.
const DenseKernels kDenseAvx2 = denseKernels<simd::Avx2F64, 2, 6, 2, 4>();
}  // namespace gg::detail
#endif
