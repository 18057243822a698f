// The host roads of the two transforms: which host functions a call asks
// for, described by two questions the entries ask (kRoad below).
//
//   hostSort:  the host's "sort" orders the points of the forward
//              transform; otherwise the entry orders them itself (a stable
//              counting sort by column, forward/point_order.h).
//   hostShift: the grid goes through the host's "fftshift" before and
//              after the host's "fft2" / "ifft2"; otherwise the entry
//              writes the grid already shifted, reads the result through
//              shifted indices, and the host's FFT receives exactly the
//              array the shifting road passes to it.
//
// Only the FFT changes a value ("fftshift" is a permutation, and each value
// depends on its own point alone, whatever the processing order), so every
// road gives the same bits.  A user function shadowing "sort" or
// "fftshift" is not called on a road that does not ask for it.
//
// The roads, by name (CMake reads the GAUSSGRID_ROAD_IS_<name> lines, one
// per road, for the builds and tests of every road):
//   parts  asks the host for "sort", "fftshift" and the FFT;
//   fft    asks for the FFT alone.
// The road is fixed at compile time: GAUSSGRID_HOST_ROAD=<name>; when it
// is not defined, a build with threads takes fft and any other build parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/threads.h"
#include "host/buffers.h"
#include "host/scratch.h"

#define GAUSSGRID_ROAD_IS_parts 0
#define GAUSSGRID_ROAD_IS_fft 1
#define GAUSSGRID_ROAD_VALUE_(road) GAUSSGRID_ROAD_IS_##road
#define GAUSSGRID_ROAD_VALUE(road) GAUSSGRID_ROAD_VALUE_(road)

namespace gg::host {

struct Road {
  const char *name;  // as help texts, -info and tests name it
  bool hostSort;
  bool hostShift;
};

// Indexed by GAUSSGRID_ROAD_IS_<name>.
constexpr Road kRoads[] = {
    {"parts", true, true},
    {"fft", false, false},
};

#if defined(GAUSSGRID_HOST_ROAD)
// An unknown road name leaves GAUSSGRID_ROAD_IS_<name> undeclared here.
constexpr Road kRoad = kRoads[GAUSSGRID_ROAD_VALUE(GAUSSGRID_HOST_ROAD)];
#elif defined(GAUSSGRID_THREADS)
constexpr Road kRoad = kRoads[GAUSSGRID_ROAD_IS_fft];
#else
constexpr Road kRoad = kRoads[GAUSSGRID_ROAD_IS_parts];
#endif

// The road as a transform's -info text gives it: "host road: <name>",
// "host sort: yes|no", "host shift: yes|no", one line each.
inline const char *roadInfo() {
  static const std::string text = std::string("host road: ") + kRoad.name +
                                  "\nhost sort: " + (kRoad.hostSort ? "yes" : "no") +
                                  "\nhost shift: " + (kRoad.hostShift ? "yes" : "no");
  return text.c_str();
}

// Whether the road asks the host for `function` ("sort", "fftshift",
// "fft2", "ifft2").
inline bool roadCalls(const Road &road, const char *function) {
  if (std::strcmp(function, "sort") == 0) return road.hostSort;
  if (std::strcmp(function, "fftshift") == 0) return road.hostShift;
  return true;
}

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

// Rolls both planes of a complex M x N host array (a null imaginary plane
// stands for zeros and stays as it is).
inline void rollHalfPeriods(const mxArray *a, std::int32_t M, std::int32_t N) {
  rollHalfPeriods(mxGetPr(a), M, N);
  if (mxGetPi(a) != nullptr) rollHalfPeriods(mxGetPi(a), M, N);
}

// The host's transform `fft` ("fft2" or "ifft2") of the M x N grid G, which
// is released.  hostShift: G is taken as it is, and the result is shifted
// like G, through the host's "fftshift" before and after.  Otherwise G must
// already be shifted, and the result comes back unshifted (element (r, c) of the
// shifting road's result is element (r + M/2, c + N/2) mod (M, N) of it).
inline mxArray *hostTransform(Scratch &s, mxArray *G, std::int32_t M, std::int32_t N,
                              const char *fft) {
  mxArray *S = G;
  if (kRoad.hostShift) S = s.apply("fftshift", S, M, N);
  // Each step releases its input: at most two grids are held at a time.
  S = s.apply(fft, S, M, N);
  if (kRoad.hostShift) S = s.apply("fftshift", S, M, N);
  // A host may hand its result over in its own layout and make the planes
  // only when they are first asked for (Octave splits its interleaved
  // complex values then): ask now, so that this work is the host's step.
  (void)mxGetPr(S);
  (void)mxGetPi(S);
  return S;
}

}  // namespace gg::host
