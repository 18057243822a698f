// The host road of the two transforms: which host functions a call asks for.
//
//   parts: the host's "sort" orders the points of the forward transform, and
//          the grid goes through the host's "fftshift", "fft2" / "ifft2",
//          "fftshift".
//   fft:   the entries order the points themselves (a stable counting sort,
//          forward/point_order.h), write the grid already shifted, call only
//          the host's "fft2" / "ifft2" on exactly the array the parts road
//          passes to it, and apply the second shift themselves.
//
// Only the FFT changes a value ("fftshift" is a permutation, and each value
// depends on its own point alone, whatever the processing order), so both
// roads give the same bits.  A user function shadowing "sort" or "fftshift"
// is no longer called on the fft road.
//
// The road is fixed at compile time: GAUSSGRID_HOST_ROAD=parts or fft; when
// it is not defined, a build with threads takes the fft road and any other
// build the parts road.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/threads.h"
#include "common/warm.h"
#include "host/scratch.h"

#define GAUSSGRID_ROAD_IS_parts 0
#define GAUSSGRID_ROAD_IS_fft 1
#define GAUSSGRID_ROAD_VALUE_(road) GAUSSGRID_ROAD_IS_##road
#define GAUSSGRID_ROAD_VALUE(road) GAUSSGRID_ROAD_VALUE_(road)

namespace gg::host {

#if defined(GAUSSGRID_HOST_ROAD)
// An unknown road name leaves GAUSSGRID_ROAD_IS_<name> undeclared here.
constexpr bool kFftRoad = GAUSSGRID_ROAD_VALUE(GAUSSGRID_HOST_ROAD) != 0;
#elif defined(GAUSSGRID_THREADS)
constexpr bool kFftRoad = true;
#else
constexpr bool kFftRoad = false;
#endif

// The road's name, as help texts and tests print it.
constexpr const char *kRoadName = kFftRoad ? "fft" : "parts";

// Grid cells per thread for the loops over whole grids (the half-period
// roll, zero-filling).
constexpr std::int64_t kCellsPerThread = std::int64_t{1} << 16;

// The host's "fftshift" of an M x N array with M and N even, done in place
// on one plane: element (r, c) and element (r + M/2, c + N/2) (indices mod
// M and N) trade places.  A permutation of the values, nothing computed.
inline void rollHalfPeriods(double *plane, std::int32_t M, std::int32_t N) {
  const std::int32_t hm = M / 2, hn = N / 2;
  // Column c of the left half trades with column c + N/2: its upper half
  // with the lower half of the other, and the other way round.
  threads::forRange(hn, (kCellsPerThread + M - 1) / (M > 0 ? M : 1),
                    [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t c = begin; c < end; ++c) {
      double *a = plane + static_cast<std::ptrdiff_t>(c) * M;
      double *b = plane + static_cast<std::ptrdiff_t>(c + hn) * M;
      for (std::int32_t r = 0; r < hm; ++r) {
        const double upper = a[r], lower = a[r + hm];
        a[r] = b[r + hm];
        a[r + hm] = b[r];
        b[r + hm] = upper;
        b[r] = lower;
      }
    }
  });
}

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

// Rolls both planes of a complex M x N host array (a null imaginary plane
// stands for zeros and stays as it is).
inline void rollHalfPeriods(const mxArray *a, std::int32_t M, std::int32_t N) {
  rollHalfPeriods(mxGetPr(a), M, N);
  if (mxGetPi(a) != nullptr) rollHalfPeriods(mxGetPi(a), M, N);
}

// The host's transform `fft` ("fft2" or "ifft2") of the M x N grid G, which
// is released.  parts: G is taken as it is, and the result is shifted like
// G, through the host's "fftshift" before and after.  fft: G must already
// be shifted, and the result comes back unshifted (element (r, c) of the
// parts road's result is element (r + M/2, c + N/2) mod (M, N) of it).
inline mxArray *hostTransform(Scratch &s, mxArray *G, std::int32_t M, std::int32_t N,
                              const char *fft) {
  mxArray *S = G;
  if (!kFftRoad) S = s.apply("fftshift", S, M, N);
  // Each step releases its input: at most two grids are held at a time.
  S = s.apply(fft, S, M, N);
  if (!kFftRoad) S = s.apply("fftshift", S, M, N);
  // A host may hand its result over in its own layout and make the planes
  // only when they are first asked for (Octave splits its interleaved
  // complex values then): ask now, so that this work is the host's step.
  (void)mxGetPr(S);
  (void)mxGetPi(S);
  return S;
}

}  // namespace gg::host
