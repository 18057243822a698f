// The avx512 unit of the dense kernels: the family's tile and row kernels
// (dense/dense_tiles.h) compiled for the lanes of simd/lanes_avx512.h,
// 512-bit vectors of eight doubles.  It defines the unit's table alone
// (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_avx512.h"
// The lanes first: the family's code takes their target attribute.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Plain tiles of 24 rows x 8 columns, scaled ones 24 x 6: 24 and 18
// accumulators of the 32 vector registers.
const DenseKernels kDenseAvx512 = denseKernels<simd::Avx512F64, 3, 8, 3, 6>();
}  // namespace gg::detail
#endif
