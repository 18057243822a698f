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

#include "common/kernel_call.h"
#include "common/threads.h"
#include "common/warm.h"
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
// "host sort: yes|no", "host shift: yes|no", one line each, and the layout
// of the complex values it takes and gives (host/complex_values.h):
// "complex values: interleaved|separate planes".
inline const char *roadInfo() {
  static const std::string text = std::string("host road: ") + kRoad.name +
                                  "\nhost sort: " + (kRoad.hostSort ? "yes" : "no") +
                                  "\nhost shift: " + (kRoad.hostShift ? "yes" : "no") +
                                  "\ncomplex values: " +
                                  (kInterleaved ? "interleaved" : "separate planes");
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

// Copies the M x N planes (re, im) into the values `to` (im null: zeros),
// element (r, c) to (r + M/2, c + N/2) mod (M, N) when `roll` is set (M
// and N even), to (r, c) otherwise; or, with `fromValues`, the other way
// round: `to` is read and the planes written.  A permutation of the values,
// nothing computed.
inline void movePlanes(double *re, double *im, const Values &to, std::int32_t M,
                       std::int32_t N, bool roll, bool fromValues) {
  const std::int32_t hm = roll ? M / 2 : 0, hn = roll ? N / 2 : 0;
  const std::ptrdiff_t step = to.step;
  // One column: rows [0, M - hm) of the planes go to rows [hm, M) of the
  // values, rows [M - hm, M) to rows [0, hm).
  auto column = [&](double *pr, double *pi, double *vr, double *vi) {
    const std::int32_t runs[2][3] = {{0, M - hm, hm}, {M - hm, M, hm - M}};
    for (const auto &run : runs) {
      const std::int32_t b = run[0], e = run[1];
      const std::ptrdiff_t shift = run[2];
      // Both parts of an element in one pass where both are present.
      if (fromValues) {
        if (pi != nullptr && vi != nullptr) {
          for (std::int32_t r = b; r < e; ++r) {
            pr[r] = vr[(r + shift) * step];
            pi[r] = vi[(r + shift) * step];
          }
        } else {
          for (std::int32_t r = b; r < e; ++r) pr[r] = vr[(r + shift) * step];
          if (pi != nullptr)
            for (std::int32_t r = b; r < e; ++r) pi[r] = 0.0;
        }
      } else {
        if (pi != nullptr && vi != nullptr) {
          for (std::int32_t r = b; r < e; ++r) {
            vr[(r + shift) * step] = pr[r];
            vi[(r + shift) * step] = pi[r];
          }
        } else {
          for (std::int32_t r = b; r < e; ++r) vr[(r + shift) * step] = pr[r];
          if (vi != nullptr)
            for (std::int32_t r = b; r < e; ++r) vi[(r + shift) * step] = 0.0;
        }
      }
    }
  };
  const std::int64_t per = (kCellsPerThread + M - 1) / (M > 0 ? M : 1);
  threads::forRange(N, per, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t c = begin; c < end; ++c) {
      const std::int64_t cc = c + hn < N ? c + hn : c + hn - N;
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(c) * M;
      const std::ptrdiff_t vat = static_cast<std::ptrdiff_t>(cc) * M * step;
      column(re + at, im != nullptr ? im + at : nullptr, to.re + vat,
             to.im != nullptr ? to.im + vat : nullptr);
    }
  });
}

// The two planes a kernel writes an M x N grid into, for the complex host
// array G: G's own planes (separate planes), or planes in warm scratch
// (interleaved values), which store() puts into G.  No host call may come
// between this object's construction and store().
class GridPlanes {
 public:
  GridPlanes(mxArray *G, std::int32_t M, std::int32_t N)
      : lease_(warm::Slot::hostGrid), G_(G), M_(M), N_(N) {
    const Values v = doubleValues(G);
    if (v.step == 1) {
      planes_ = {v.re, v.im};
      return;
    }
    const std::size_t cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
    double *block = static_cast<double *>(lease_.get(2 * (cells > 0 ? cells : 1) * sizeof(double)));
    if (block != nullptr) planes_ = {block, block + cells};
  }
  GridPlanes(const GridPlanes &) = delete;
  GridPlanes &operator=(const GridPlanes &) = delete;

  bool ok() const { return planes_.re != nullptr; }
  Planes planes() const { return planes_; }

  // G holds the planes' values, rolled by half periods when `roll` is set.
  void store(bool roll) {
    const Values v = doubleValues(G_);
    if (v.step == 1) {
      if (roll) {
        rollHalfPeriods(planes_.re, M_, N_);
        rollHalfPeriods(planes_.im, M_, N_);
      }
    } else {
      movePlanes(planes_.re, planes_.im, v, M_, N_, roll, false);
    }
    lease_.release();
  }

 private:
  warm::Lease lease_;
  mxArray *G_;
  std::int32_t M_, N_;
  Planes planes_;
};

// The planes a kernel reads of the M x N host result S (a complex or real
// dense double array), rolled by half periods when `roll` is set: S's own
// planes, rolled in place (separate planes, or a real array), or a copy in
// warm scratch (interleaved values).  The imaginary plane is null for a
// real S.  No host call may come while this object is alive.
class ResultPlanes {
 public:
  ResultPlanes(const mxArray *S, std::int32_t M, std::int32_t N, bool roll)
      : lease_(warm::Slot::hostGrid) {
    const Values v = doubleValues(S);
    if (v.step == 1) {
      if (roll) {
        rollHalfPeriods(v.re, M, N);
        if (v.im != nullptr) rollHalfPeriods(v.im, M, N);
      }
      planes_ = {v.re, v.im};
      return;
    }
    const std::size_t cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
    double *block = static_cast<double *>(lease_.get(2 * (cells > 0 ? cells : 1) * sizeof(double)));
    if (block == nullptr) return;
    movePlanes(block, block + cells, v, M, N, roll, true);
    planes_ = {block, block + cells};
  }
  ResultPlanes(const ResultPlanes &) = delete;
  ResultPlanes &operator=(const ResultPlanes &) = delete;

  bool ok() const { return planes_.re != nullptr; }
  ConstPlanes planes() const { return planes_; }

 private:
  warm::Lease lease_;
  ConstPlanes planes_;
};

// The two planes a kernel reads of `count` samples whose values are `v`:
// the values themselves when they are planes, else a copy in warm scratch.
// No host call may come while this object is alive.
class SamplePlanes {
 public:
  SamplePlanes(const ConstValues &v, std::int64_t count) : lease_(warm::Slot::hostSamples) {
    if (v.step == 1) {
      planes_ = {v.re, v.im};
      return;
    }
    const std::size_t n = static_cast<std::size_t>(count > 0 ? count : 1);
    double *block = static_cast<double *>(lease_.get((v.im != nullptr ? 2 : 1) * n * sizeof(double)));
    if (block == nullptr) return;
    double *im = v.im != nullptr ? block + n : nullptr;
    threads::forRange(count, kCellsPerThread, [&](std::int64_t begin, std::int64_t end) {
      for (std::int64_t k = begin; k < end; ++k) block[k] = v.re[k * v.step];
      if (im != nullptr)
        for (std::int64_t k = begin; k < end; ++k) im[k] = v.im[k * v.step];
    });
    planes_ = {block, im};
  }
  SamplePlanes(const SamplePlanes &) = delete;
  SamplePlanes &operator=(const SamplePlanes &) = delete;

  bool ok() const { return planes_.re != nullptr; }
  ConstPlanes planes() const { return planes_; }

 private:
  warm::Lease lease_;
  ConstPlanes planes_;
};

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
  // complex values then, for a module reading separate planes): ask now,
  // so that this work is the host's step.
  requestValues(S);
  return S;
}

}  // namespace gg::host
