// What a call of the gridding kernels (adjoint/spread.h, forward/interp.h)
// is given: where the points lie on the oversampled grid, the planes it
// reads and writes, and how it runs.
#pragma once

#include <cstdint>
#include <optional>

#include "common/gridding.h"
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

// The geometry of a transform of N2 x N1 values: the 2*N2 x 2*N1 grid, the
// window and rate of kp, and the K reduced coordinates x1 (of xi1) and x2
// (of xi2).
inline Geometry transformGeometry(const KernelParams &kp, std::int32_t N1, std::int32_t N2,
                                  std::int32_t K, const double *x1, const double *x2) {
  Geometry g;
  g.M = 2 * N2;
  g.N = 2 * N1;
  g.w = kp.w;
  g.K = K;
  g.x1 = x1;
  g.x2 = x2;
  g.tau = kp.tau;
  return g;
}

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
