// F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])
// N2 x N1 complex F(r, c) ~ 1/(N1*N2) * sum_k data_k exp(+2 pi i (j xi2_k/N2
// + i xi1_k/N1)), j = r - floor(N2/2), i = c - floor(N1/2).
#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "host/binding.h"
#include "host/road.h"
#include "host/scratch.h"
#include "host/stage_clock.h"
#include "host/transform_args.h"

using namespace gg;
using namespace gg::host;

namespace {

// A size argument: finite, at least 1, truncated toward zero.  `hint` (or
// null) is added to the message of a value refused.
std::int32_t readSize(const mxArray *a, const char *name, const char *hint) {
  const double v = scalarValue(a, name);
  char text[48];
  if (!(std::isfinite(v) && v >= 1.0))
    fail(Err::badSize, "%s must be a finite number of at least 1 (got %s)%s", name,
         numberText(v, text, sizeof text), hint ? hint : "");
  if (v > 1073741823.0)
    fail(Err::tooLarge, "%s = %s is too large for a 32-bit grid", name,
         numberText(v, text, sizeof text));
  return static_cast<std::int32_t>(v);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (enter("nufft2_adjoint", simd::Family::spread, nlhs, 1,
            "F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])",
            nrhs, prhs, plhs, kRoadName))
    return;
  StageClock clock("nufft2_adjoint");
  if (nrhs < 5) fail(Err::missingArgument, "Input format: [xi1, xi2, data, N1, N2]");
  requireTransformArrays(prhs[0], prhs[1], prhs[2]);
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  if (count32(prhs[2], "data") != K)
    fail(Err::sizeMismatch, "Inconsistent size of positions and data");
  const std::int32_t N1 = readSize(prhs[3], "N1", nullptr);
  const std::int32_t N2 = readSize(
      prhs[4], "N2",
      mxGetNumberOfElements(prhs[3]) == 2
          ? "; N1 has two elements, but N1 and N2 are two separate scalar arguments: "
            "nufft2_adjoint(xi1, xi2, data, N1, N2)"
          : nullptr);
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 5);
  requireFinitePositions(prhs[0], prhs[1], K);
  const bool single = useSinglePrecision(kp, N1, N2, prhs[2], K);
  clock.mark("arguments");

  // Single arguments are read through exact double copies.
  Converted cv;
  const double *xi1 = cv.re(prhs[0], K);
  const double *xi2 = cv.re(prhs[1], K);
  const double *dRe = cv.re(prhs[2], K);
  const double *dIm = cv.im(prhs[2], K);
  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.
  freeWarmScratchAtExit();
  Scratch s;
  // The spreading writes every element of G.  On the fft road G is then
  // shifted in place, by our own writes, and the transform read through
  // shifted indices.
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.uninitArray(M, N, mxCOMPLEX);
  clock.mark("grid");

  // The reduced positions live from here to the end of the spreading, with
  // no host call in between: warm scratch (common/warm.h).
  PointBuffers positions(warm::Slot::points, K);
  if (!positions.ok()) s.fail(Err::outOfMemory, "out of memory for %d positions", K);
  double *x1 = positions.first(), *x2 = positions.second();
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t k = begin; k < end; ++k) {
      x1[k] = reduceAdjoint(xi1[k], N1);
      x2[k] = reduceAdjoint(xi2[k], N2);
    }
  });
  clock.mark("reduction");
  const bool ok = single
      ? Uproj_single_prec(M, N, kp.w, K, x2, x1, kp.tau, dRe, dIm, mxGetPr(G), mxGetPi(G))
      : Uproj(M, N, kp.w, K, x2, x1, kp.tau, dRe, dIm, mxGetPr(G), mxGetPi(G));
  positions.release();
  if (!ok) s.fail(Err::outOfMemory, "out of memory for the %d x %d oversampled grid", M, N);
  clock.mark("spreading");
  if (kFftRoad) rollHalfPeriods(G, M, N);
  clock.mark("shift");
  mxArray *S = hostTransform(s, G, M, N, "ifft2");
  clock.mark("host");

  // Every output element is written below.
  mxArray *out = Scratch::newUninitArray(N2, N1, mxCOMPLEX);
  plhs[0] = out;
  const double *sRe = mxGetPr(S);
  const double *sIm = mxGetPi(S);  // null when the host returned a real array
  double *oRe = mxGetPr(out);
  double *oIm = mxGetPi(out);
  forEachBlockElement(N1, N2, kp.tau, kFftRoad, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    const double v = 4.0 * D;
    oRe[b] = sRe[g] * v;
    oIm[b] = sIm != nullptr ? v * sIm[g] : 0.0;
  });
  clock.mark("deconvolution");
  s.releaseAll();
  clock.mark("release");
  clock.print();
}
