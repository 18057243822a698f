// t = nufft2_forward(xi1, xi2, data [, tol])
// K x 1 complex t_k ~ sum_{r,c} data(r, c) exp(-2 pi i (j xi2_k/N2 + i xi1_k/N1)),
// [N2, N1] = size(data), j = r - floor(N2/2), i = c - floor(N1/2), one value
// per element of xi1 in its element order.
#include <cstdlib>

#include "common/gridding.h"
#include "common/threads.h"
#include "forward/interp.h"
#include "forward/point_order.h"
#include "host/binding.h"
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
  const double *s = mxGetPr(order);
  for (std::int32_t d = 0; d < K; ++d) {
    if (!(s[d] >= 1.0 && s[d] <= K && s[d] == std::floor(s[d]))) return false;
    unsigned char &mark = seen[static_cast<std::int32_t>(s[d]) - 1];
    if (mark != 0) return false;
    mark = 1;
  }
  return true;
}

// The processing order into `order` (K 0-based point indices).  parts: the
// host's "sort" of the keys, checked to be a permutation.  fft: our own
// stable counting sort by column.
void orderPoints(Scratch &s, const double *xi1, std::int32_t K, std::int32_t N1,
                 std::int32_t *order) {
  if (kFftRoad) {
    if (!orderByColumn(xi1, K, N1, order)) s.fail(Err::outOfMemory, "out of memory for the point buffers");
    return;
  }
  mxArray *keys = s.array(K, 1, mxREAL);
  double *key = mxGetPr(keys);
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
  const double *sorted = mxGetPr(orderVector);
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) order[d] = static_cast<std::int32_t>(sorted[d]) - 1;
  });
  s.release(orderVector);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (enter("nufft2_forward", simd::Family::interp, nlhs, 1,
            "t = nufft2_forward(xi1, xi2, data [, tol])",
            nrhs, prhs, plhs, kRoadName))
    return;
  StageClock clock("nufft2_forward");
  if (nrhs < 3) fail(Err::missingArgument, "Input format: [xi1, xi2, data]");
  requireTransformArrays(prhs[0], prhs[1], prhs[2]);
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const mxArray *data = prhs[2];
  requireMatrix(data, "data", "N2 x N1");
  const std::int32_t N2 = rows32(data, "data"), N1 = cols32(data, "data");
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 3);
  requireFinitePositions(prhs[0], prhs[1], K);
  if (N1 == 0 || N2 == 0) {
    // No period to reduce into; without points the result is simply empty.
    if (K > 0) fail(Err::tooSmall, "data must have at least one row and one column (got %d x %d)", N2, N1);
    plhs[0] = mxCreateDoubleMatrix(0, 1, mxCOMPLEX);
    return;
  }
  const std::int64_t dataCount = std::int64_t{N1} * N2;
  const bool single = useSinglePrecision(kp, N1, N2, data, dataCount);
  // Single arguments are read through exact double copies.
  Converted cv;
  const double *xi1 = cv.re(prhs[0], K);
  const double *xi2 = cv.re(prhs[1], K);
  clock.mark("arguments");

  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.
  freeWarmScratchAtExit();
  Scratch s;

  // Processing order: the points by ascending key, as the host sorts them,
  // or by column.
  std::int32_t *order = s.ints(K);
  if (order == nullptr) s.fail(Err::outOfMemory, "out of memory for the point buffers");
  orderPoints(s, xi1, K, N1, order);
  clock.mark("order");

  // Pre-compensated data in the centre block of the oversampled grid, zero
  // elsewhere; on the fft road written already shifted.
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.uninitArray(M, N, mxCOMPLEX);
  const double *fRe = cv.re(data, dataCount);
  const double *fIm = cv.im(data, dataCount);
  double *gRe = mxGetPr(G);
  double *gIm = mxGetPi(G);
  const std::size_t cells = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
  zeroFill(gRe, gIm, cells);
  forEachBlockElement(N1, N2, kp.tau, kFftRoad, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    gRe[g] = fRe[b] * D;
    if (fIm != nullptr) gIm[g] = fIm[b] * D;
  });
  clock.mark("precompensation");
  mxArray *S = hostTransform(s, G, M, N, "fft2");
  clock.mark("host");
  if (kFftRoad) rollHalfPeriods(S, M, N);
  clock.mark("shift");

  // The result: every element is written below, since the order is a
  // permutation.  From here on no host call is made: the reduced
  // coordinates and the values in processing order are warm scratch.
  mxArray *out = Scratch::newUninitArray(K, 1, mxCOMPLEX);
  plhs[0] = out;
  PointBuffers positions(warm::Slot::points, K);
  PointBuffers values(warm::Slot::values, K);
  if (!positions.ok() || !values.ok()) {
    positions.release();
    values.release();
    s.fail(Err::outOfMemory, "out of memory for the point buffers");
  }
  double *x1 = positions.first(), *x2 = positions.second();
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
  clock.mark("reduction");

  const double *sIm = mxGetPi(S);  // null when the host returned a real array
  double *tRe = values.first(), *tIm = values.second();
  const bool ok = single
      ? Vproj_single_precision(M, N, kp.w, K, x2, x1, kp.tau, mxGetPr(S), sIm, tRe, tIm)
      : Vproj(M, N, kp.w, K, x2, x1, kp.tau, mxGetPr(S), sIm, tRe, tIm);
  positions.release();
  if (!ok) {
    values.release();
    s.fail(Err::outOfMemory, "out of memory for the interpolation tables of the oversampled grid");
  }
  s.release(S);
  clock.mark("interpolation");

  // Back into the callers' order; the parts write disjoint elements.
  double *oRe = mxGetPr(out);
  double *oIm = mxGetPi(out);
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) {
      if (d + kAhead < end) {
        prefetch(oRe + order[d + kAhead]);
        prefetch(oIm + order[d + kAhead]);
      }
      const std::int32_t p = order[d];
      oRe[p] = tRe[d];
      oIm[p] = tIm[d];
    }
  });
  values.release();
  clock.mark("scatter");
  s.releaseAll();
  clock.mark("release");
  clock.print();
}
