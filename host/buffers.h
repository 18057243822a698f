// Buffers of the transforms' entries that are no host road: zero-filled
// grid planes and the per-point buffers held in warm scratch
// (common/warm.h) for a stretch of a call without host calls in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/threads.h"
#include "common/warm.h"

namespace gg::host {

// Grid cells per thread for the loops over whole grids (the half-period
// roll, zero-filling).
constexpr std::int64_t kCellsPerThread = std::int64_t{1} << 16;

// Zero-fills n doubles at a and n at b, split across threads in a threaded
// build.
inline void zeroFill(double *a, double *b, std::size_t n) {
  threads::forRange(static_cast<std::int64_t>(n), kCellsPerThread,
                    [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i) a[i] = 0.0;
    for (std::int64_t i = begin; i < end; ++i) b[i] = 0.0;
  });
}

// Two arrays of K doubles in warm scratch (common/warm.h), for the reduced
// coordinates or the values of K points: for a stretch of a call without
// host calls in it, released before the next one.
class PointBuffers {
 public:
  PointBuffers(warm::Slot slot, std::int32_t K)
      : lease_(slot), stride_((static_cast<std::size_t>(K > 0 ? K : 1) + 7) / 8 * 8) {
    first_ = static_cast<double *>(lease_.get(2 * stride_ * sizeof(double)));
  }
  bool ok() const { return first_ != nullptr; }
  double *first() const { return first_; }
  double *second() const { return first_ + stride_; }
  void release() {
    lease_.release();
    first_ = nullptr;
  }

 private:
  warm::Lease lease_;
  std::size_t stride_;
  double *first_ = nullptr;
};

}  // namespace gg::host
