// t = nufft2_forward(xi1, xi2, data [, tol])
// K x 1 complex t_k ~ sum_{r,c} data(r, c) exp(-2 pi i (j xi2_k/N2 + i xi1_k/N1)),
// [N2, N1] = size(data), j = r - floor(N2/2), i = c - floor(N1/2), one value
// per element of xi1 in its element order; for N2 x N1 x C data, K x C with
// column c the transform of page c.
#include <cstdlib>

#include "common/gridding.h"
#include "common/threads.h"
#include "forward/interp.h"
#include "host/batches.h"
#include "host/binding.h"
#include "host/scratch.h"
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

// One page of a batch, as a single call transforms it: pre-compensation
// into the oversampled grid, the host's shift / FFT / shift, interpolation
// at the points in processing order, and the values put back in the
// callers' order into oRe, oIm (K each).  x1, x2 are the reduced positions
// in processing order, `factors` null or their per-point factors
// (VprojFactors), `order` the host's order vector and T the complex K x 1
// array of the values in processing order, all shared by the pages.
void transformPage(Scratch &s, const KernelParams &kp, bool single, std::int32_t N1,
                   std::int32_t N2, std::int32_t K, const double *x1, const double *x2,
                   const void *factors, const double *order, const Column &f, mxArray *T,
                   double *oRe, double *oIm) {
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.array(M, N, mxCOMPLEX);
  double *gRe = mxGetPr(G);
  double *gIm = mxGetPi(G);
  forEachBlockElement(N1, N2, kp.tau, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    gRe[g] = f.re[b] * D;
    if (f.im != nullptr) gIm[g] = f.im[b] * D;
  });

  // Each step releases its input: at most two grids are held at a time.
  mxArray *S = s.apply("fftshift", G, M, N);
  S = s.apply("fft2", S, M, N);
  S = s.apply("fftshift", S, M, N);

  const double *sIm = mxGetPi(S);  // null when the host returned a real array
  double *tRe = mxGetPr(T);
  double *tIm = mxGetPi(T);
  const bool ok = single
      ? Vproj_single_precision(M, N, kp.w, K, x2, x1, kp.tau, mxGetPr(S), sIm, tRe, tIm, factors)
      : Vproj(M, N, kp.w, K, x2, x1, kp.tau, mxGetPr(S), sIm, tRe, tIm, factors);
  if (!ok) s.fail("out of memory for the interpolation tables of the oversampled grid");
  s.release(S);

  // Back into the callers' order.  The order is a permutation: the parts
  // write disjoint elements.
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) {
      if (d + kAhead < end) {
        const std::int32_t ahead = static_cast<std::int32_t>(order[d + kAhead]) - 1;
        prefetch(oRe + ahead);
        prefetch(oIm + ahead);
      }
      const std::int32_t p = static_cast<std::int32_t>(order[d]) - 1;
      oRe[p] = tRe[d];
      oIm[p] = tIm[d];
    }
  });
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  if (nrhs < 3) fail("Input format: [xi1, xi2, data]");
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const mxArray *data = prhs[2];
  requireDenseDouble(data, "data");
  const Pages pages = dataPages(data);
  const std::int32_t N2 = pages.N2, N1 = pages.N1, C = pages.C;
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 3);
  requireFinitePositions(prhs[0], prhs[1], K);
  if (N1 == 0 || N2 == 0) {
    // No period to reduce into; without points the result is simply empty.
    if (K > 0) fail("data must have at least one row and one column (got %d x %d)", N2, N1);
    plhs[0] = mxCreateDoubleMatrix(0, C, mxCOMPLEX);
    return;
  }
  const std::int64_t pageSize = std::int64_t{N1} * N2;
  const Precisions precisions = columnPrecisions(kp, N1, N2, data, C, pageSize);
  const double *xi1 = mxGetPr(prhs[0]);
  const double *xi2 = mxGetPr(prhs[1]);

  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.
  Scratch s;
  // Reduced positions in processing order, for each precision a page
  // takes (the single path's reduction keeps the float of each below n/2).
  double *x1 = precisions.dbl ? s.doubles(K) : nullptr;
  double *x2 = precisions.dbl ? s.doubles(K) : nullptr;
  double *x1s = precisions.single ? s.doubles(K) : nullptr;
  double *x2s = precisions.single ? s.doubles(K) : nullptr;
  if ((precisions.dbl && (x1 == nullptr || x2 == nullptr)) ||
      (precisions.single && (x1s == nullptr || x2s == nullptr)))
    s.fail("out of memory for the point buffers");

  // Processing order: the points by ascending key, as the host sorts them.
  mxArray *keys = s.array(K, 1, mxREAL);
  double *key = mxGetPr(keys);
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) key[d] = sortKey(xi1[d], N1 / 2);
  });
  mxArray *orderVector = s.sortOrder(keys, K);
  // seen is released before the next host call.
  unsigned char *seen = static_cast<unsigned char *>(std::calloc(K > 0 ? K : 1, 1));
  if (seen == nullptr) s.fail("out of memory for the point buffers");
  const bool valid = isPermutation(orderVector, K, seen);
  std::free(seen);
  if (!valid) s.fail("the host's sort returned an order that is not a permutation of 1..K");
  const double *order = mxGetPr(orderVector);
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t d = begin; d < end; ++d) {
      if (d + kAhead < end) {
        const std::int32_t ahead = static_cast<std::int32_t>(order[d + kAhead]) - 1;
        prefetch(xi1 + ahead);
        prefetch(xi2 + ahead);
      }
      const std::int32_t p = static_cast<std::int32_t>(order[d]) - 1;
      if (x1 != nullptr) {
        x1[d] = reduceForward(xi1[p], N1, false);
        x2[d] = reduceForward(xi2[p], N2, false);
      }
      if (x1s != nullptr) {
        x1s[d] = reduceForward(xi1[p], N1, true);
        x2s[d] = reduceForward(xi2[p], N2, true);
      }
    }
  });

  // Several pages share the per-point factors of the window weights.
  void *factors = nullptr, *factorsS = nullptr;
  if (C > 1) {
    if (precisions.dbl) factors = s.bytes(VprojFactorBytes(K, false));
    if (precisions.single) factorsS = s.bytes(VprojFactorBytes(K, true));
    if ((precisions.dbl && factors == nullptr) || (precisions.single && factorsS == nullptr))
      s.fail("out of memory for the point buffers");
    if (factors != nullptr) VprojFactors(kp.w, K, x2, x1, kp.tau, false, factors);
    if (factorsS != nullptr) VprojFactors(kp.w, K, x2s, x1s, kp.tau, true, factorsS);
  }

  mxArray *out = s.array(K, C, mxCOMPLEX);
  mxArray *T = s.array(K, 1, mxCOMPLEX);
  for (std::int32_t c = 0; c < C; ++c) {
    const Column f = columnOf(data, c, pageSize);
    const bool single = columnTakesSingle(kp, N1, N2, f, pageSize);
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(c) * K;
    transformPage(s, kp, single, N1, N2, K, single ? x1s : x1, single ? x2s : x2,
                  single ? factorsS : factors, order, f, T, mxGetPr(out) + at,
                  mxGetPi(out) + at);
  }
  plhs[0] = s.handOver(out);
  s.releaseAll();
}
