// F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])
// N2 x N1 complex F(r, c) ~ 1/(N1*N2) * sum_k data_k exp(+2 pi i (j xi2_k/N2
// + i xi1_k/N1)), j = r - floor(N2/2), i = c - floor(N1/2); for K x C data,
// N2 x N1 x C with page c the transform of column c.
#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "host/batches.h"
#include "host/binding.h"
#include "host/scratch.h"
#include "host/transform_args.h"

using namespace gg;
using namespace gg::host;

namespace {

// A size argument: finite, at least 1, truncated toward zero.
std::int32_t readSize(const mxArray *a, const char *name) {
  const double v = scalarValue(a, name);
  if (!(std::isfinite(v) && v >= 1.0))
    fail("%s must be a finite number of at least 1 (got %g)", name, v);
  if (v > 1073741823.0) fail("%s = %g is too large for a 32-bit grid", name, v);
  return static_cast<std::int32_t>(v);
}

// One column of a batch, as a single call transforms it: spreading onto
// the oversampled grid, the host's shift / inverse FFT / shift, and the
// deconvolved centre block into the output planes oRe, oIm (N2 x N1).
// x1, x2 are the reduced positions and `factors` null or their per-sample
// factors (UprojFactors), shared by all columns.
void transformColumn(Scratch &s, const KernelParams &kp, bool single, std::int32_t N1,
                     std::int32_t N2, std::int32_t K, const double *x1, const double *x2,
                     const void *factors, const Column &d, double *oRe, double *oIm) {
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.array(M, N, mxCOMPLEX);
  const bool ok = single
      ? Uproj_single_prec(M, N, kp.w, K, x2, x1, kp.tau, d.re, d.im, mxGetPr(G), mxGetPi(G),
                          factors)
      : Uproj(M, N, kp.w, K, x2, x1, kp.tau, d.re, d.im, mxGetPr(G), mxGetPi(G), factors);
  if (!ok) s.fail("out of memory for the %d x %d oversampled grid", M, N);

  // Each step releases its input: at most two grids are held at a time.
  mxArray *S = s.apply("fftshift", G, M, N);
  S = s.apply("ifft2", S, M, N);
  S = s.apply("fftshift", S, M, N);

  const double *sRe = mxGetPr(S);
  const double *sIm = mxGetPi(S);  // null when the host returned a real array
  forEachBlockElement(N1, N2, kp.tau, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    const double v = 4.0 * D;
    oRe[b] = sRe[g] * v;
    oIm[b] = sIm != nullptr ? v * sIm[g] : 0.0;
  });
  s.release(S);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  if (nrhs < 5) fail("Input format: [xi1, xi2, data, N1, N2]");
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const std::int32_t C = sampleColumns(prhs[2], K);
  requireDenseDouble(prhs[2], "data");
  const std::int32_t N1 = readSize(prhs[3], "N1");
  const std::int32_t N2 = readSize(prhs[4], "N2");
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 5);
  requireFinitePositions(prhs[0], prhs[1], K);
  const Precisions precisions = columnPrecisions(kp, N1, N2, prhs[2], C, K);

  const double *xi1 = mxGetPr(prhs[0]);
  const double *xi2 = mxGetPr(prhs[1]);
  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.
  Scratch s;
  double *x1 = s.doubles(K);
  double *x2 = s.doubles(K);
  if (x1 == nullptr || x2 == nullptr) s.fail("out of memory for %d positions", K);
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t k = begin; k < end; ++k) {
      x1[k] = reduceAdjoint(xi1[k], N1);
      x2[k] = reduceAdjoint(xi2[k], N2);
    }
  });

  // Several columns share the per-sample factors of the window weights.
  const std::int32_t M = 2 * N2, N = 2 * N1;
  void *factors = nullptr, *factorsS = nullptr;
  if (C > 1) {
    if (precisions.dbl) factors = s.bytes(UprojFactorBytes(K, false));
    if (precisions.single) factorsS = s.bytes(UprojFactorBytes(K, true));
    if ((precisions.dbl && factors == nullptr) || (precisions.single && factorsS == nullptr))
      s.fail("out of memory for %d positions", K);
    if (factors != nullptr) UprojFactors(M, N, kp.w, K, x2, x1, kp.tau, false, factors);
    if (factorsS != nullptr) UprojFactors(M, N, kp.w, K, x2, x1, kp.tau, true, factorsS);
  }

  mxArray *out = batchOutput(s, N2, N1, C);
  const std::ptrdiff_t page = static_cast<std::ptrdiff_t>(N1) * N2;
  for (std::int32_t c = 0; c < C; ++c) {
    const Column d = columnOf(prhs[2], c, K);
    const bool single = columnTakesSingle(kp, N1, N2, d, K);
    transformColumn(s, kp, single, N1, N2, K, x1, x2, single ? factorsS : factors, d,
                    mxGetPr(out) + c * page, mxGetPi(out) + c * page);
  }
  plhs[0] = s.handOver(out);
  s.releaseAll();
}
