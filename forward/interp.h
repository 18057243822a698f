// Interpolation kernels of the forward transform: the transformed M x N
// oversampled grid is extended periodically, and each of K points at a
// reduced position receives the Gaussian-weighted sum of the
// (2w+1) x (2w+1) grid values around it, scaled by tau/pi.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_call.h"

namespace gg {

// Geometry g: M, N even, >= 2; any w >= 0 works: padded cell [R][C] holds
//          grid((R-w) mod M, (C-w) mod N), so windows wider than the grid
//          wrap around it as often as needed; x1, x2 (K each) with
//          -n/2 - 1/2 < x < n/2, so that trunc(2x) lies in [-n, n-1]
//          (n = N/2 for x1, M/2 for x2).
// Inputs:  grid, M*N elements each plane, column-major (a null imaginary
//          plane: all zero).
// Outputs: values, K each plane: the value of point k at index k.  Each
//          value depends only on its own point, so the order of points is
//          free.
// Returns false (writing nothing) when its tables cannot be allocated.
bool Vproj(const Geometry &g, ConstPlanes grid, Planes values, const KernelOptions &o = {});

// Same interface; padded grids, kernel table, per-point arithmetic and
// exponentials in float (tau rounded to float once); results widened.
// Additionally the floats of x1 and x2 must lie below n/2 (as the forward
// reduction guarantees on this path) and the periods below 2^24.
bool Vproj_single_precision(const Geometry &g, ConstPlanes grid, Planes values,
                            const KernelOptions &o = {});

// Batches: several grids interpolated at the same points.  The per-point
// factors of the window weights (six exponentials a point) are then
// computed once, by VprojFactors, into a buffer of VprojFactorBytes(K,
// single) bytes (aligned like a double), and handed to each call as
// KernelOptions::factors.  With the factors of the same w, K, x1, x2 and
// tau, every call gives exactly the bits it gives without them.
std::size_t VprojFactorBytes(std::int32_t K, bool single);
void VprojFactors(const Geometry &g, bool single, void *factors);

}  // namespace gg
