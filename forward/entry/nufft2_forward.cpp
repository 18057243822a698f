// t = nufft2_forward(xi1, xi2, data [, tol])
// K x 1 complex t_k ~ sum_{r,c} data(r, c) exp(-2 pi i (j xi2_k/N2 + i xi1_k/N1)),
// [N2, N1] = size(data), j = r - floor(N2/2), i = c - floor(N1/2), one value
// per element of xi1 in its element order; for N2 x N1 x C data, K x C with
// column c the transform of page c.
#include <cstdlib>

#include "common/gridding.h"
#include "common/threads.h"
#include "forward/interp.h"
#include "forward/point_order.h"
#include "host/batches.h"
#include "host/binding.h"
#include "host/buffers.h"
#include "host/road.h"
#include "host/scratch.h"
#include "host/stage_clock.h"
#include "host/transform_args.h"

using namespace gg;
using namespace gg::host;

namespace {

// The processing order visits the caller's points in key order, so the
// gather of their coordinates and the scatter of their values jump through
// memory; their cache lines are requested this many points ahead.
constexpr std::int32_t kAhead = 32;

inline void prefetch(const double *p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Processing-order key of a point: xi1 less the whole multiples of
// h = floor(N1/2) that truncation of xi1/h gives.  It decides only the
// order, so where that quotient has no 32-bit value xi1 itself will do.
double sortKey(double x, std::int32_t h) {
  if (h == 0) return x;
  const double q = x / static_cast<double>(h);
  if (!(q > -2147483649.0 && q < 2147483648.0)) return x;
  const std::int32_t m = static_cast<std::int32_t>(q);
  // 64-bit product: equal to the 32-bit one wherever that does not overflow.
  return x - static_cast<double>(std::int64_t{m} * h);
}

// The host's order vector (a dense double array of K elements) must be real
// and hold each of 1 .. K exactly once; seen is K zeroed bytes.
bool isPermutation(const mxArray *order, std::int32_t K, unsigned char *seen) {
  if (mxIsComplex(order)) return false;
  const double *s = doubleValues(order).re;
  for (std::int32_t d = 0; d < K; ++d) {
    if (!(s[d] >= 1.0 && s[d] <= K && s[d] == std::floor(s[d]))) return false;
    unsigned char &mark = seen[static_cast<std::int32_t>(s[d]) - 1];
    if (mark != 0) return false;
    mark = 1;
  }
  return true;
}

// The processing order into `order` (K 0-based point indices): on a road
// with hostSort the host's "sort" of the keys, checked to be a
// permutation; otherwise our own stable counting sort by column.
void orderPoints(Scratch &s, const double *xi1, std::int32_t K, std::int32_t N1,
                 std::int32_t *order) {
  if (!kRoad.hostSort) {
    if (!orderByColumn(xi1, K, N1, order)) s.fail(Err::outOfMemory, "out of memory for the point buffers");
    return;
  }
  mxArray *keys = s.array(K, 1, mxREAL);
  double *key = doubleValues(keys).re;
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) key[d] = sortKey(xi1[d], N1 / 2);
  });
  mxArray *orderVector = s.sortOrder(keys, K);
  // seen is released before the next host call.
  unsigned char *seen = static_cast<unsigned char *>(std::calloc(K > 0 ? K : 1, 1));
  if (seen == nullptr) s.fail(Err::outOfMemory, "out of memory for the point buffers");
  const bool valid = isPermutation(orderVector, K, seen);
  std::free(seen);
  if (!valid) s.fail(Err::hostFunction, "the host's sort returned an order that is not a permutation of 1..K");
  const double *sorted = doubleValues(orderVector).re;
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) order[d] = static_cast<std::int32_t>(sorted[d]) - 1;
  });
  s.release(orderVector);
}

// Page f, pre-compensated into the centre block of the oversampled grid
// (zero elsewhere; written already shifted on a road without the host's
// shift), through the host's transform: returns the transformed grid S,
// held in s (on a road without the host's shift, S is read through
// shifted indices: interpolate()).
mxArray *transformedGrid(Scratch &s, StageClock &clock, const KernelParams &kp, std::int32_t N1,
                         std::int32_t N2, const Column &f) {
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.uninitArray(M, N, mxCOMPLEX);
  const Values gv = doubleValues(G);
  double *gRe = gv.re, *gIm = gv.im;
  const std::ptrdiff_t gs = gv.step, fs = f.step;
  const std::size_t cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
  // Both parts of every cell: the two planes, or the one block of
  // interleaved values (its halves).
  if (gs == 1)
    zeroFill(gRe, gIm, cells);
  else
    zeroFill(gRe, gRe + cells, cells);
  forEachBlockElement(N1, N2, kp.tau, !kRoad.hostShift, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    gRe[g * gs] = f.re[b * fs] * D;
    if (f.im != nullptr) gIm[g * gs] = f.im[b * fs] * D;
  });
  clock.mark("precompensation");
  mxArray *S = hostTransform(s, G, M, N, "fft2");
  clock.mark("host");
  return S;
}

// The reduced coordinates of the points in processing order, for the path
// `single` names.
void reduceInOrder(const double *xi1, const double *xi2, const std::int32_t *order,
                   std::int32_t K, std::int32_t N1, std::int32_t N2, bool single, double *x1,
                   double *x2) {
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) {
      if (d + kAhead < end) {
        prefetch(xi1 + order[d + kAhead]);
        prefetch(xi2 + order[d + kAhead]);
      }
      const std::int32_t p = order[d];
      x1[d] = reduceForward(xi1[p], N1, single);
      x2[d] = reduceForward(xi2[p], N2, single);
    }
  });
}

// Interpolates the host's result S (unshifted by half periods first on a
// road without the host's shift) at the points of g into tRe, tIm.
bool interpolate(StageClock &clock, bool single, const Geometry &g, const mxArray *S,
                 const void *factors, double *tRe, double *tIm) {
  KernelOptions o;
  o.factors = factors;
  // A null imaginary plane when the host returned a real array.
  const ResultPlanes grid(S, g.M, g.N, !kRoad.hostShift);
  if (!grid.ok()) return false;
  clock.mark("shift");
  const Planes values{tRe, tIm};
  return single ? Vproj_single_precision(g, grid.planes(), values, o)
                : Vproj(g, grid.planes(), values, o);
}

// Values in processing order (tRe, tIm) back into the callers' order
// (the values o); the order is a permutation, so the parts write disjoint
// elements.
void putBack(std::int32_t K, const std::int32_t *order, const double *tRe, const double *tIm,
             const Values &o) {
  double *oRe = o.re, *oIm = o.im;
  const std::ptrdiff_t os = o.step;
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) {
      if (d + kAhead < end) {
        prefetch(oRe + order[d + kAhead] * os);
        if (os == 1) prefetch(oIm + order[d + kAhead]);
      }
      const std::ptrdiff_t p = order[d] * os;
      oRe[p] = tRe[d];
      oIm[p] = tIm[d];
    }
  });
}

// A batch of C > 1 pages: the reduced coordinates (for each precision a
// page takes) and the per-point factors are held across the pages' host
// calls (host blocks); each page is pre-compensated, transformed,
// interpolated and put back as its single call does it.  At most two grids
// are alive at a time, besides the output and the factors.
void transformBatch(Scratch &s, StageClock &clock, const KernelParams &kp,
                    const Precisions &precisions, const mxArray *prhs[], const std::int32_t *order,
                    std::int32_t K, const Pages &pages, mxArray *plhs[]) {
  const std::int32_t N1 = pages.N1, N2 = pages.N2, C = pages.C;
  const double *xi1 = doubleValues(prhs[0]).re, *xi2 = doubleValues(prhs[1]).re;
  double *x1 = precisions.dbl ? s.doubles(K) : nullptr;
  double *x2 = precisions.dbl ? s.doubles(K) : nullptr;
  double *x1s = precisions.single ? s.doubles(K) : nullptr;
  double *x2s = precisions.single ? s.doubles(K) : nullptr;
  void *factors = precisions.dbl ? s.bytes(VprojFactorBytes(K, false)) : nullptr;
  void *factorsS = precisions.single ? s.bytes(VprojFactorBytes(K, true)) : nullptr;
  if ((precisions.dbl && (x1 == nullptr || x2 == nullptr || factors == nullptr)) ||
      (precisions.single && (x1s == nullptr || x2s == nullptr || factorsS == nullptr)))
    s.fail(Err::outOfMemory, "out of memory for the point buffers");
  if (precisions.dbl) {
    reduceInOrder(xi1, xi2, order, K, N1, N2, false, x1, x2);
    VprojFactors(transformGeometry(kp, N1, N2, K, x1, x2), false, factors);
  }
  if (precisions.single) {
    reduceInOrder(xi1, xi2, order, K, N1, N2, true, x1s, x2s);
    VprojFactors(transformGeometry(kp, N1, N2, K, x1s, x2s), true, factorsS);
  }
  clock.mark("reduction");

  mxArray *out = s.array(K, C, mxCOMPLEX);
  // The values of a page in processing order: two planes of K.
  double *tRe = static_cast<double *>(s.bytes(2 * static_cast<std::size_t>(K) * sizeof(double)));
  if (tRe == nullptr) s.fail(Err::outOfMemory, "out of memory for the point buffers");
  double *tIm = tRe + K;
  const std::int64_t pageSize = std::int64_t{N1} * N2;
  for (std::int32_t c = 0; c < C; ++c) {
    const Column f = columnOf(prhs[2], c, pageSize);
    const bool single = columnTakesSingle(precisions, kp, N1, N2, f, pageSize);
    mxArray *S = transformedGrid(s, clock, kp, N1, N2, f);
    const Geometry g = single ? transformGeometry(kp, N1, N2, K, x1s, x2s)
                              : transformGeometry(kp, N1, N2, K, x1, x2);
    if (!interpolate(clock, single, g, S, single ? factorsS : factors, tRe, tIm))
      s.fail(Err::outOfMemory, "out of memory for the interpolation tables of the oversampled grid");
    s.release(S);
    clock.mark("interpolation");
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(c) * K;
    putBack(K, order, tRe, tIm, doubleValues(out).at(at));
    clock.mark("scatter");
  }
  plhs[0] = s.handOver(out);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  constexpr const char *kUsage = "t = nufft2_forward(xi1, xi2, data [, tol])";
  if (enter("nufft2_forward", simd::Family::interp, nlhs, 1, kUsage, nrhs, prhs, plhs,
            roadInfo()))
    return;
  StageClock clock("nufft2_forward");
  if (nrhs < 3) fail(Err::missingArgument, "Input format: [xi1, xi2, data]");
  // The adjoint's habit of passing N1, N2 after the data: the forward
  // transform reads the grid size from data.
  char gridHint[160];
  std::snprintf(gridHint, sizeof gridHint,
                "; the forward transform takes the grid size from data (N2 x N1 = size(data), "
                "here %llu x %llu), so N1 and N2 are not passed",
                static_cast<unsigned long long>(mxGetM(prhs[2])),
                static_cast<unsigned long long>(mxGetNumberOfDimensions(prhs[2]) > 1
                                                    ? mxGetDimensions(prhs[2])[1] : 1));
  requireAtMost(nrhs, 4, kUsage, nrhs == 5 ? gridHint : nullptr);
  requireTransformArrays(prhs[0], prhs[1], prhs[2]);
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const Pages pages = dataPages(prhs[2]);
  const std::int32_t N2 = pages.N2, N1 = pages.N1, C = pages.C;
  requireGridSize(N1, N2);
  const bool tolLooksLikeSize = nrhs > 3 && mxIsNumeric(prhs[3]) &&
                                mxGetNumberOfElements(prhs[3]) == 1 && mxGetScalar(prhs[3]) >= 10.0;
  const KernelParams kp = readTolerance(nrhs, prhs, 3, tolLooksLikeSize ? gridHint : nullptr);
  requireFinitePositions(prhs[0], prhs[1], K);
  if (N1 == 0 || N2 == 0) {
    // No period to reduce into; without points the result is simply empty.
    if (K > 0)
      fail(Err::tooSmall, "data must have at least one row and one column (got %d x %d)", N2,
           N1);
    plhs[0] = mxCreateDoubleMatrix(0, C, mxCOMPLEX);
    return;
  }

  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.  Single arguments
  // are read through exact double copies held there.
  freeWarmScratchAtExit();
  Scratch s;
  const mxArray *args[3] = {s.asRealDouble(prhs[0]), s.asRealDouble(prhs[1]),
                            s.asDouble(prhs[2])};
  const mxArray *data = args[2];
  const std::int64_t pageSize = std::int64_t{N1} * N2;
  const Precisions precisions = columnPrecisions(kp, N1, N2, data, C, pageSize);
  const bool single = precisions.single;
  const double *xi1 = doubleValues(args[0]).re;
  const double *xi2 = doubleValues(args[1]).re;
  clock.mark("arguments");

  // Processing order: the points by ascending key, as the host sorts them,
  // or by column.
  std::int32_t *order = s.ints(K);
  if (order == nullptr) s.fail(Err::outOfMemory, "out of memory for the point buffers");
  orderPoints(s, xi1, K, N1, order);
  clock.mark("order");
  if (C != 1) {
    transformBatch(s, clock, kp, precisions, args, order, K, pages, plhs);
    s.releaseAll();
    clock.print();
    return;
  }

  mxArray *S = transformedGrid(s, clock, kp, N1, N2, columnOf(data, 0, pageSize));

  // The result: every element is written below, since the order is a
  // permutation.  From here on no host call is made: the reduced
  // coordinates and the values in processing order are warm scratch.
  mxArray *out = Scratch::newUninitArray(K, 1, mxCOMPLEX);
  if (out == nullptr) s.fail(Err::outOfMemory, "out of memory for the result");
  plhs[0] = out;
  PointBuffers positions(warm::Slot::points, K);
  PointBuffers values(warm::Slot::values, K);
  if (!positions.ok() || !values.ok()) {
    positions.release();
    values.release();
    s.fail(Err::outOfMemory, "out of memory for the point buffers");
  }
  double *x1 = positions.first(), *x2 = positions.second();
  reduceInOrder(xi1, xi2, order, K, N1, N2, single, x1, x2);
  clock.mark("reduction");

  double *tRe = values.first(), *tIm = values.second();
  const bool ok =
      interpolate(clock, single, transformGeometry(kp, N1, N2, K, x1, x2), S, nullptr, tRe, tIm);
  positions.release();
  if (!ok) {
    values.release();
    s.fail(Err::outOfMemory, "out of memory for the interpolation tables of the oversampled grid");
  }
  s.release(S);
  clock.mark("interpolation");

  // Back into the callers' order.
  putBack(K, order, tRe, tIm, doubleValues(out));
  values.release();
  clock.mark("scatter");
  s.releaseAll();
  clock.mark("release");
  clock.print();
}
