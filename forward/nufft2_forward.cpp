// t = nufft2_forward(xi1, xi2, data [, tol])
// K x 1 complex t_k ~ sum_{r,c} data(r, c) exp(-2 pi i (j xi2_k/N2 + i xi1_k/N1)),
// [N2, N1] = size(data), j = r - floor(N2/2), i = c - floor(N1/2), one value
// per element of xi1 in its element order.
#include <cstdlib>
#include <initializer_list>

#include "common/gridding.h"
#include "forward/interp.h"
#include "host/binding.h"
#include "host/transform_args.h"

using namespace gg;
using namespace gg::host;

namespace {

// Everything a call makes besides its result; null until made.
struct Scratch {
  double *x1, *x2;  // reduced positions in processing order
  mxArray *keys, *sorted, *order, *G, *shifted, *transformed, *S, *T;
};

void release(Scratch &s) {
  std::free(s.x1);
  std::free(s.x2);
  for (mxArray *a : {s.keys, s.sorted, s.order, s.G, s.shifted, s.transformed, s.S, s.T})
    if (a != nullptr) mxDestroyArray(a);
}

// Releases the scratch, then raises the error.
[[noreturn]] void abandon(Scratch &s, const char *message) {
  release(s);
  fail("%s", message);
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

// The host's order vector must be a real double array holding each of
// 1 .. K exactly once; seen is K zeroed bytes.
bool isPermutation(const mxArray *order, std::int32_t K, unsigned char *seen) {
  if (!isDenseDouble(order) || mxIsComplex(order) || elementCount(order) != K) return false;
  const double *s = mxGetPr(order);
  for (std::int32_t d = 0; d < K; ++d) {
    if (!(s[d] >= 1.0 && s[d] <= K && s[d] == std::floor(s[d]))) return false;
    unsigned char &mark = seen[static_cast<std::int32_t>(s[d]) - 1];
    if (mark != 0) return false;
    mark = 1;
  }
  return true;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  if (nrhs < 3) fail("Input format: [xi1, xi2, data]");
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const mxArray *data = prhs[2];
  requireDenseDouble(data, "data");
  const std::int32_t N2 = rows32(data, "data"), N1 = cols32(data, "data");
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 3);
  requireFinitePositions(prhs[0], prhs[1], K);
  if (N1 == 0 || N2 == 0) {
    // No period to reduce into; without points the result is simply empty.
    if (K > 0) fail("data must have at least one row and one column (got %d x %d)", N2, N1);
    plhs[0] = mxCreateDoubleMatrix(0, 1, mxCOMPLEX);
    return;
  }
  const bool single = useSinglePrecision(kp, N1, N2, data);
  const double *xi1 = mxGetPr(prhs[0]);
  const double *xi2 = mxGetPr(prhs[1]);

  Scratch s{};
  const std::size_t count = K > 0 ? static_cast<std::size_t>(K) : 1;
  s.x1 = static_cast<double *>(std::malloc(count * sizeof(double)));
  s.x2 = static_cast<double *>(std::malloc(count * sizeof(double)));
  if (s.x1 == nullptr || s.x2 == nullptr) abandon(s, "out of memory for the point buffers");

  // Processing order: the points by ascending key, as the host sorts them.
  s.keys = mxCreateDoubleMatrix(K, 1, mxREAL);
  double *key = mxGetPr(s.keys);
  for (std::int32_t d = 0; d < K; ++d) key[d] = sortKey(xi1[d], N1 / 2);
  mxArray *sortOut[2] = {nullptr, nullptr};
  mexCallMATLAB(2, sortOut, 1, &s.keys, "sort");
  s.sorted = sortOut[0];
  s.order = sortOut[1];
  unsigned char *seen = static_cast<unsigned char *>(std::calloc(count, 1));
  if (seen == nullptr) abandon(s, "out of memory for the point buffers");
  const bool valid = s.order != nullptr && isPermutation(s.order, K, seen);
  std::free(seen);
  if (!valid) abandon(s, "the host's sort returned an order that is not a permutation of 1..K");
  const double *order = mxGetPr(s.order);
  for (std::int32_t d = 0; d < K; ++d) {
    const std::int32_t p = static_cast<std::int32_t>(order[d]) - 1;
    s.x1[d] = reduceForward(xi1[p], N1, single);
    s.x2[d] = reduceForward(xi2[p], N2, single);
  }

  // Pre-compensated data in the centre block of the oversampled grid.
  const std::int32_t M = 2 * N2, N = 2 * N1;
  s.G = mxCreateDoubleMatrix(M, N, mxCOMPLEX);
  const double *fRe = mxGetPr(data);
  const double *fIm = mxGetPi(data);
  double *gRe = mxGetPr(s.G);
  double *gIm = mxGetPi(s.G);
  forEachBlockElement(N1, N2, kp.tau, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    gRe[g] = fRe[b] * D;
    if (fIm != nullptr) gIm[g] = fIm[b] * D;
  });

  mexCallMATLAB(1, &s.shifted, 1, &s.G, "fftshift");
  mexCallMATLAB(1, &s.transformed, 1, &s.shifted, "fft2");
  mexCallMATLAB(1, &s.S, 1, &s.transformed, "fftshift");

  s.T = mxCreateDoubleMatrix(K, 1, mxCOMPLEX);
  const double *sIm = mxGetPi(s.S);  // null when the host returned a real array
  double *tRe = mxGetPr(s.T);
  double *tIm = mxGetPi(s.T);
  const bool ok = single
      ? Vproj_single_precision(M, N, kp.w, K, s.x2, s.x1, kp.tau, mxGetPr(s.S), sIm, tRe, tIm)
      : Vproj(M, N, kp.w, K, s.x2, s.x1, kp.tau, mxGetPr(s.S), sIm, tRe, tIm);
  if (!ok) abandon(s, "out of memory for the interpolation tables of the oversampled grid");

  // Back into the callers' order.
  mxArray *out = mxCreateDoubleMatrix(K, 1, mxCOMPLEX);
  double *oRe = mxGetPr(out);
  double *oIm = mxGetPi(out);
  for (std::int32_t d = 0; d < K; ++d) {
    const std::int32_t p = static_cast<std::int32_t>(order[d]) - 1;
    oRe[p] = tRe[d];
    oIm[p] = tIm[d];
  }
  plhs[0] = out;
  release(s);
}
