// sse2 unit of the dense kernels: two doubles per vector; the right
// factor's values are packed in pairs, so one aligned load splats them.
#if defined(__x86_64__)
#include "simd/lanes_sse2.h"
// The lanes first: the tiles are compiled for them.
#include "dense/dense_tiles.h"

namespace gg::detail {
// Tiles of 4 rows x 4 columns, plain and scaled.
const DenseKernels kDenseSse2 = denseKernels<simd::Sse2F64, 2, 4, 2, 4>();
}
#endif
