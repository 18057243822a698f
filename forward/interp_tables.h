// What the vector paths of the interpolation kernels share: the padded grid
// in one row-major buffer, the kernel table, the per-point factors gathered
// in blocks, and the driver that runs a path's window sums over the points
// (split across threads in a threaded build).  A path supplies only the
// window sums; everything else, the exponentials included, is done here,
// once, with the reference kernels' operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gg::detail::interp {

// The padded grid and kernel table of one call, read by the window sums.
// Padded cell [R][C] (R < M + 2w, C < N + 2w) holds grid((R-w) mod M,
// (C-w) mod N) and starts at element R * rowStride + C * cellElems of
// `cells`: a complex grid stores each cell as the pair (re, im), a real grid
// its real part alone.  Up to kSlack elements after the last cell of any
// window may be read (their values are never used).
template <typename T>
struct Grid {
  const T *cells;
  std::ptrdiff_t rowStride;
  bool complex;         // cellElems 2 (true) or 1
  std::int32_t L;       // window side 2w + 1
  const T *E;           // kernel table, L x L, row p at E + p * L
};

constexpr std::ptrdiff_t kSlack = 16;

// A block of points for the window sums, their factors side by side.
constexpr int kBlock = 64;
template <typename T>
struct Block {
  // Points to sum: a multiple of the path's lane count (the driver fills
  // the lanes beyond the last point with copies of it).
  std::int32_t count;
  alignas(64) T w0[kBlock];
  alignas(64) T eb0[kBlock];
  alignas(64) T ea1[kBlock];
  alignas(64) T eb1[kBlock];
  alignas(64) T ea0[kBlock];
  std::ptrdiff_t origin[kBlock];  // element index of window cell (0, 0)
  // Results: for i < count, sRe[i] (and, for a complex grid, sIm[i]) is
  // point i's window sum from +0, row by row and by increasing column: each
  // term v * cell with v = (w0 * E[p][q]) * fb, added as sum + term (where
  // both are NaN the sum's NaN stays); fb starts each row at eb0 * fa and is
  // multiplied by eb1 after each cell, fa starts at ea0 and is multiplied by
  // ea1 after each row.
  alignas(64) T sRe[kBlock];
  alignas(64) T sIm[kBlock];
};

template <typename T>
using WindowSums = void (*)(const Grid<T> &grid, Block<T> &block);

// The per-point factors of a batch (VprojFactors in forward/interp.h):
// point k's at element k of an array of Factors<double> or, for the single
// path, Factors<float>.
template <typename T>
struct Factors {
  T w0, eb0, ea1, eb1, ea0;
  std::int32_t ia, ib;
};
std::size_t factorBytes(std::int32_t K, bool single);
void fillFactors(std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                 bool single, void *factors);

// Vproj and Vproj_single_precision (contracts in forward/interp.h) with the
// window sums of one path, which handles `lanes` points at a time (lanes
// divides kBlock).  Results are those of the reference kernels for every
// thread count.  `factors`: null, or those of fillFactors for the same
// points, read instead of computed.
bool runVproj(int lanes, WindowSums<double> sums, std::int32_t M, std::int32_t N, std::int32_t w,
              std::int32_t K, const double *xr, const double *xc, double tau, const double *gRe,
              const double *gIm, double *tRe, double *tIm, const void *factors = nullptr);
bool runVprojSingle(int lanes, WindowSums<float> sums, std::int32_t M, std::int32_t N,
                    std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                    const double *gRe, const double *gIm, double *tRe, double *tIm,
                    const void *factors = nullptr);

}  // namespace gg::detail::interp
