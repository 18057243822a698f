// The sse2 unit of the dense kernels: the family's tile and row kernels
// (dense/dense_tiles.h) compiled for the lanes of simd/lanes_sse2.h, 128-bit
// vectors of two doubles.  It defines the unit's table alone
// (tests/check_kernels.sh).
#if defined(__x86_64__)
#include "simd/lanes_sse2.h"
// The lanes first: the family's code takes their target attribute.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Tiles of 4 rows x 4 columns, plain and scaled.
const DenseKernels kDenseSse2 = denseKernels<simd::Sse2F64, 2, 4, 2, 4>();
}  // namespace gg::detail
#endif
