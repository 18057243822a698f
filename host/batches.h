// Batches of the transforms: several columns of samples (coils) through one
// set of points.  A batch shares everything that depends on the points
// alone (argument checks, reduction, processing order); each column then
// runs the steps of a single call on its own data, so its result has the
// bits of that single call: its own precision choice, its own grid and host
// FFT on the same 2*N2 x 2*N1 grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binding.h"
#include "scratch.h"
#include "transform_args.h"

namespace gg::host {

// The values of column c of a batch (a dense double array) whose columns
// hold `count` values each (im null: real samples).
using Column = ConstValues;

inline Column columnOf(const mxArray *a, std::int32_t c, std::int64_t count) {
  const ConstValues v = doubleValues(a);
  return v.at(static_cast<std::ptrdiff_t>(c) * count);
}

// Samples of the adjoint: a K x C matrix is C columns (C = 0 included: no
// pages), except that no data for no points (a 0 x 0 array) is one column,
// all zero; otherwise K values in an array of any shape are one column.
// Returns C; a count that fits neither raises the fixed size message with
// the sizes seen (arrays of more than two dimensions, which cannot be
// K x C, get their own).  `xi1` (or null) is named in a hint when it looks
// like a K x 2 trajectory.
inline std::int32_t sampleColumns(const mxArray *data, std::int32_t K,
                                  const mxArray *xi1 = nullptr) {
  const bool matrix = mxGetNumberOfDimensions(data) == 2;
  const std::size_t rows = mxGetM(data), cols = mxGetN(data);
  if (matrix && rows == static_cast<std::size_t>(K) && cols != 1 && !(K == 0 && cols == 0))
    return cols32(data, "data");
  if (elementCount(data) == K) return 1;
  if (!matrix)
    fail(Err::badDimensions, "data must be a vector of numel(xi1) samples or a numel(xi1) x C matrix of C "
         "columns; it has %lld dimensions",
         static_cast<long long>(mxGetNumberOfDimensions(data)));
  char hint[200] = "";
  if (cols == static_cast<std::size_t>(K) && rows > 1)
    std::snprintf(hint, sizeof hint, "; data looks transposed (C x K): pass data.' for %llu "
                  "columns of K samples", static_cast<unsigned long long>(rows));
  else if (xi1 != nullptr && looksLikeTrajectory(xi1))
    trajectoryHint(xi1, hint, sizeof hint);
  fail(Err::sizeMismatch,
       "Inconsistent size of positions and data: K = %d points, data %llu x %llu%s", K,
       static_cast<unsigned long long>(rows), static_cast<unsigned long long>(cols), hint);
}

// The array of the forward transform: N2 x N1, or N2 x N1 x C for C
// columns.
struct Pages {
  std::int32_t N2, N1, C;
};

inline Pages dataPages(const mxArray *data) {
  const std::size_t nd = static_cast<std::size_t>(mxGetNumberOfDimensions(data));
  if (nd > 3)
    fail(Err::badDimensions, "data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has %lld "
         "dimensions",
         static_cast<long long>(nd));
  const mwSize *dims = mxGetDimensions(data);
  const std::int32_t N2 = rows32(data, "data");
  const std::int64_t n1 = static_cast<std::int64_t>(dims[1]);
  const std::int64_t c = nd == 3 ? static_cast<std::int64_t>(dims[2]) : 1;
  if (n1 > kInt32Max || c > kInt32Max)
    fail(Err::tooLarge, "data has %lld x %lld pages; at most 2147483647 of each are supported",
         static_cast<long long>(n1), static_cast<long long>(c));
  return {N2, static_cast<std::int32_t>(n1), static_cast<std::int32_t>(c)};
}

// Which precisions the columns take, each as its single call would choose
// it; the accuracy warning, when due, is raised once.  Called while the
// entry holds nothing but host arrays (the double copies of single
// arguments), which a host turning the warning into an error reclaims.
struct Precisions {
  bool single = false, dbl = false;
};

inline Precisions columnPrecisions(const KernelParams &kp, std::int32_t N1, std::int32_t N2,
                                   const mxArray *data, std::int32_t C, std::int64_t count) {
  Precisions p;
  for (std::int32_t c = 0; c < C; ++c) {
    const Column col = columnOf(data, c, count);
    const bool single = useSinglePrecision(kp, N1, N2, col, count, !p.single);
    (single ? p.single : p.dbl) = true;
  }
  return p;
}

// The precision column `col` takes, as columnPrecisions found it: read
// from `p` when every column takes the same one, checked again only when
// they differ.
inline bool columnTakesSingle(const Precisions &p, const KernelParams &kp, std::int32_t N1,
                              std::int32_t N2, const Column &col, std::int64_t count) {
  if (!p.dbl) return true;
  if (!p.single) return false;
  return useSinglePrecision(kp, N1, N2, col, count, false);
}

// A complex rows x cols output, or rows x cols x C for a batch, held in s
// until it is handed to the host.
inline mxArray *batchOutput(Scratch &s, std::int32_t rows, std::int32_t cols, std::int32_t C) {
  const mwSize dims[3] = {static_cast<mwSize>(rows), static_cast<mwSize>(cols),
                          static_cast<mwSize>(C)};
  mxArray *a = s.hold(createDouble(C > 1 ? 3 : 2, dims, true, false));
  if (a == nullptr) s.fail(Err::outOfMemory, "out of memory for the %d x %d x %d result", rows, cols, C);
  return a;
}

}  // namespace gg::host
