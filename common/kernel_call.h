// What a call of the gridding kernels (adjoint/spread.h, forward/interp.h)
// is given: where the points lie on the oversampled grid, the planes it
// reads and writes, and how it runs.
#pragma once

#include <cstdint>
#include <optional>

#include "common/simd.h"

namespace gg {

// The oversampled grid and the points on it.
struct Geometry {
  std::int32_t M = 0;  // grid rows (2*N2), even, >= 2
  std::int32_t N = 0;  // grid columns (2*N1), even, >= 2
  std::int32_t w = 0;  // half-width of the window, >= 0
  std::int32_t K = 0;  // point count
  // Reduced coordinates of the K points (common/gridding.h): x1 from xi1,
  // along the N columns; x2 from xi2, along the M rows.
  const double *x1 = nullptr;
  const double *x2 = nullptr;
  double tau = 0.0;  // kernel rate
};

// A complex plane pair read by a kernel; a null imaginary plane is zeros.
struct ConstPlanes {
  const double *re = nullptr;
  const double *im = nullptr;
};

// A complex plane pair a kernel writes; both planes are written.
struct Planes {
  double *re = nullptr;
  double *im = nullptr;
};

// How a kernel call runs.  path: the vector path, unset for the family's
// simd::active path (every path gives the reference kernels' bits).
// factors: the per-point factors of a batch, made for the same geometry
// (UprojFactors / VprojFactors), or null for the kernel to compute them.
struct KernelOptions {
  std::optional<simd::Path> path;
  const void *factors = nullptr;
};

}  // namespace gg
