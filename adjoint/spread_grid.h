// What the vector paths of the spreading kernels share: the column-major
// padded grid, the per-sample window factors, the split of the samples into
// bands of grid columns, the folds and the extraction.  A path supplies only
// the window loop (a WindowKernel); run() does everything around it and
// gives the reference kernels' bits whenever the window loop does.
//
// Grid layout: a plane holds Nb + 1 = N + 2w + 1 columns of `stride`
// elements each; column c starts at plane + c * stride and holds the padded
// rows 0 .. Mb = M + 2w (the last row and column are the spare ones a window
// can reach but that are never folded back).  Elements beyond row Mb of a
// column are slack: a window loop may read them and write back exactly what
// it read, never anything else, so a column belongs wholly to whoever owns it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/lanes.h"

namespace gg::detail::spreading {

// One sample's part of the work: origin row R0 and column C0 of window
// cell (0, 0) in the padded grid, the weight factors of the reference window
// loop (cell (p, q) weighs (w0 * E[p][q]) * fb, fb running from eb0 * fa by
// eb1 along the columns q, fa from ea0 by ea1 down the rows p) and the
// sample value in the grid's precision (im unused for real samples).
template <typename T>
struct Sample {
  std::int32_t R0, C0;
  T w0, eb0, ea1, eb1, ea0;
  T re, im;
};

// The grid and the kernel table a window loop works on.
template <typename T>
struct Plan {
  T *re, *im;              // planes (im null for real samples)
  std::ptrdiff_t stride;   // elements from one column to the next
  const T *E;              // kernel table: row q holds E[p][q] = E[q][p] for p = 0 .. L-1,
  std::ptrdiff_t Elead;    //   rows Elead elements apart, zero beyond L
  std::int32_t L;          // window width 2w + 1
};

// A path's window loop: adds the cells of the windows of samples s[0],
// s[1], ..., s[count-1], in that order, that lie in padded columns
// [cLo, cHi) to the planes, with the reference arithmetic per cell.
// `scratch` holds at least 2 * Elead elements, aligned to kSlack elements.
template <typename T>
using WindowKernel = void (*)(const Plan<T> &plan, const Sample<T> *s, std::size_t count,
                              std::int32_t cLo, std::int32_t cHi, T *scratch);

// Rows of slack a window loop may touch past the last padded row (at most
// one vector of the widest unit minus one element), and the alignment of
// columns, plane starts, E's rows and the scratch, in elements of T.
template <typename T>
constexpr std::ptrdiff_t kSlack = simd::kWidestVector / sizeof(T);

// The per-sample factors of a batch (UprojFactors in spread.h): sample k's
// Sample<T> at element k (re and im unused), T double or float.
std::size_t factorBytes(std::int32_t K, bool single);
void fillFactors(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                 const double *xc, double tau, bool single, void *factors);

// The whole kernel (contract of Uproj / Uproj_single_prec in spread.h) with
// the given window loop; `factors` null, or those of fillFactors for the
// same samples, read instead of computed.
bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<double> kernel, const void *factors = nullptr);
bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<float> kernel, const void *factors = nullptr);

}  // namespace gg::detail::spreading
