// Spreading kernels of the adjoint transform: K samples at reduced
// positions are spread with a truncated Gaussian onto the periodic M x N
// oversampled grid, which is written, scaled by tau/pi, into two planes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_call.h"

namespace gg {

// Geometry g: M, N even, >= 2; any w >= 0 works, the padding is folded back
//          as often as the grid is narrower than the window; x1, x2 (K
//          each) within half a period (up to one rounding step) so that
//          trunc(2x) lies in [-n, n] (n = N/2 for x1, M/2 for x2).
// Inputs:  samples, K values (a null imaginary plane: real).
// Outputs: grid, M*N elements each plane, column-major; every element is
//          written.
// Returns false (writing nothing) when its tables cannot be allocated.
bool Uproj(const Geometry &g, ConstPlanes samples, Planes grid, const KernelOptions &o = {});

// Same interface; tables, sample values and per-sample arithmetic in float,
// exponentials in double.  Requires periods below 2^24 (N, M < 2^25).
bool Uproj_single_prec(const Geometry &g, ConstPlanes samples, Planes grid,
                       const KernelOptions &o = {});

// Batches: several sets of sample values at the same positions.  The
// per-sample factors of the window weights (six exponentials a sample and
// the window's place) are then computed once, by UprojFactors, into a
// buffer of UprojFactorBytes(K, single) bytes (aligned like a double), and
// handed to each call as KernelOptions::factors; `single` names the kernel
// that reads them (Uproj_single_prec).  With the factors of the same
// geometry, every call gives exactly the bits it gives without them.
std::size_t UprojFactorBytes(std::int32_t K, bool single);
void UprojFactors(const Geometry &g, bool single, void *factors);

}  // namespace gg
