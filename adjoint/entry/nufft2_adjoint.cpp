// F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])
// N2 x N1 complex F(r, c) ~ 1/(N1*N2) * sum_k data_k exp(+2 pi i (j xi2_k/N2
// + i xi1_k/N1)), j = r - floor(N2/2), i = c - floor(N1/2); for K x C data,
// N2 x N1 x C with page c the transform of column c.
#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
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

// A size argument: one real finite number, at least 1, truncated toward
// zero (32.7 reads as 32).  `hint` (or null) is added to the message of a
// value with more than one element.
std::int32_t readSize(const mxArray *a, const char *name, const char *hint) {
  const double v = numericScalar(a, name, hint);
  char text[48];
  if (!(std::isfinite(v) && v >= 1.0))
    fail(Err::badSize, "%s must be a finite number of at least 1 (got %s)", name,
         numberText(v, text, sizeof text));
  if (v > 1073741823.0)
    fail(Err::tooLarge, "%s = %s is too large for a 32-bit grid", name,
         numberText(v, text, sizeof text));
  return static_cast<std::int32_t>(v);
}

void reducePositions(const double *xi1, const double *xi2, std::int32_t K, std::int32_t N1,
                     std::int32_t N2, double *x1, double *x2) {
  threads::forRange(K, kPointsPerThread, [&](std::int64_t begin, std::int64_t end) {
    for (std::int64_t k = begin; k < end; ++k) {
      x1[k] = reduceAdjoint(xi1[k], N1);
      x2[k] = reduceAdjoint(xi2[k], N2);
    }
  });
}

// The spread grid G of one column (every element written, released here)
// through the host's transform: returns the transformed grid, held in s.
mxArray *transformGrid(Scratch &s, StageClock &clock, std::int32_t M, std::int32_t N,
                       mxArray *G) {
  mxArray *S = hostTransform(s, G, M, N, "ifft2");
  clock.mark("host");
  return S;
}

// The centre block of the transformed grid S, deconvolved into the output
// values o (N2 x N1).
void deconvolve(const KernelParams &kp, std::int32_t N1, std::int32_t N2, const mxArray *S,
                const Values &o) {
  const ConstValues sv = doubleValues(S);  // im null when the host returned a real array
  const double *sRe = sv.re, *sIm = sv.im;
  const std::ptrdiff_t ss = sv.step, os = o.step;
  forEachBlockElement(N1, N2, kp.tau, !kRoad.hostShift, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    const double v = 4.0 * D;
    o.re[b * os] = sRe[g * ss] * v;
    o.im[b * os] = sIm != nullptr ? v * sIm[g * ss] : 0.0;
  });
}

// Spreads the samples d into G (M x N, every element written), shifted by
// half periods on a road without the host's shift.
bool spread(StageClock &clock, bool single, const Geometry &g, const Column &d,
            const void *factors, mxArray *G, std::int32_t M, std::int32_t N) {
  KernelOptions o;
  o.factors = factors;
  GridPlanes grid(G, M, N);
  SamplePlanes samples(d, g.K);
  if (!grid.ok() || !samples.ok()) return false;
  const bool ok = single ? Uproj_single_prec(g, samples.planes(), grid.planes(), o)
                         : Uproj(g, samples.planes(), grid.planes(), o);
  if (!ok) return false;
  clock.mark("spreading");
  grid.store(!kRoad.hostShift);
  clock.mark("shift");
  return true;
}

// A batch of C > 1 columns: the reduced positions and the per-sample
// factors are held across the columns' host calls (host blocks); each
// column is spread, transformed and deconvolved as its single call does it.
// At most two grids are alive at a time, besides the output and the
// factors.
void transformBatch(Scratch &s, StageClock &clock, const KernelParams &kp,
                    const Precisions &precisions, const mxArray *prhs[], std::int32_t K,
                    std::int32_t C, std::int32_t N1, std::int32_t N2, mxArray *plhs[]) {
  const std::int32_t M = 2 * N2, N = 2 * N1;
  double *x1 = s.doubles(K);
  double *x2 = s.doubles(K);
  if (x1 == nullptr || x2 == nullptr)
    s.fail(Err::outOfMemory, "out of memory for %d positions", K);
  reducePositions(doubleValues(prhs[0]).re, doubleValues(prhs[1]).re, K, N1, N2, x1, x2);
  void *factors = precisions.dbl ? s.bytes(UprojFactorBytes(K, false)) : nullptr;
  void *factorsS = precisions.single ? s.bytes(UprojFactorBytes(K, true)) : nullptr;
  if ((precisions.dbl && factors == nullptr) || (precisions.single && factorsS == nullptr))
    s.fail(Err::outOfMemory, "out of memory for %d positions", K);
  const Geometry g = transformGeometry(kp, N1, N2, K, x1, x2);
  if (factors != nullptr) UprojFactors(g, false, factors);
  if (factorsS != nullptr) UprojFactors(g, true, factorsS);
  clock.mark("reduction");

  mxArray *out = batchOutput(s, N2, N1, C);
  const std::ptrdiff_t page = static_cast<std::ptrdiff_t>(N1) * N2;
  for (std::int32_t c = 0; c < C; ++c) {
    const Column d = columnOf(prhs[2], c, K);
    const bool single = columnTakesSingle(precisions, kp, N1, N2, d, K);
    mxArray *G = s.uninitArray(M, N, mxCOMPLEX);
    if (!spread(clock, single, g, d, single ? factorsS : factors, G, M, N))
      s.fail(Err::outOfMemory, "out of memory for the %d x %d oversampled grid", M, N);
    mxArray *S = transformGrid(s, clock, M, N, G);
    deconvolve(kp, N1, N2, S, doubleValues(out).at(c * page));
    s.release(S);
    clock.mark("deconvolution");
  }
  plhs[0] = s.handOver(out);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  constexpr const char *kUsage = "F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])";
  if (enter("nufft2_adjoint", simd::Family::spread, nlhs, 1, kUsage, nrhs, prhs, plhs,
            roadInfo()))
    return;
  StageClock clock("nufft2_adjoint");
  if (nrhs < 5) fail(Err::missingArgument, "Input format: [xi1, xi2, data, N1, N2]");
  requireAtMost(nrhs, 6, kUsage);
  requireTransformArrays(prhs[0], prhs[1], prhs[2]);
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  const std::int32_t C = sampleColumns(prhs[2], K, prhs[0]);
  const std::int32_t N1 = readSize(
      prhs[3], "N1",
      mxGetNumberOfElements(prhs[3]) == 2
          ? "; N1 and N2 are two separate scalar arguments: "
            "nufft2_adjoint(xi1, xi2, data, N1, N2)"
          : nullptr);
  const std::int32_t N2 = readSize(prhs[4], "N2", nullptr);
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 5);
  requireFinitePositions(prhs[0], prhs[1], K);
  if (C == 0) {
    // K x 0 data: no pages.
    const mwSize dims[3] = {static_cast<mwSize>(N2), static_cast<mwSize>(N1), 0};
    plhs[0] = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxCOMPLEX);
    return;
  }

  // Everything held across host calls is in s (host arrays and host
  // blocks), released as soon as it has been consumed.  Single arguments
  // are read through exact double copies held there.
  freeWarmScratchAtExit();
  Scratch s;
  const mxArray *args[3] = {s.asRealDouble(prhs[0]), s.asRealDouble(prhs[1]),
                            s.asDouble(prhs[2])};
  const Precisions precisions = columnPrecisions(kp, N1, N2, args[2], C, K);
  clock.mark("arguments");
  if (C > 1) {
    transformBatch(s, clock, kp, precisions, args, K, C, N1, N2, plhs);
    s.releaseAll();
    clock.print();
    return;
  }
  // The spreading writes every element of G.  On a road without the host's
  // shift G is written shifted by half periods, by our own writes, and the
  // transform read through shifted indices.
  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = s.uninitArray(M, N, mxCOMPLEX);
  clock.mark("grid");

  // The reduced positions live from here to the end of the spreading, with
  // no host call in between: warm scratch (common/warm.h).
  PointBuffers positions(warm::Slot::points, K);
  if (!positions.ok()) s.fail(Err::outOfMemory, "out of memory for %d positions", K);
  double *x1 = positions.first(), *x2 = positions.second();
  reducePositions(doubleValues(args[0]).re, doubleValues(args[1]).re, K, N1, N2, x1, x2);
  clock.mark("reduction");
  const bool ok = spread(clock, precisions.single, transformGeometry(kp, N1, N2, K, x1, x2),
                         columnOf(args[2], 0, K), nullptr, G, M, N);
  positions.release();
  if (!ok) s.fail(Err::outOfMemory, "out of memory for the %d x %d oversampled grid", M, N);

  mxArray *S = transformGrid(s, clock, M, N, G);

  // Every output element is written below.
  mxArray *out = Scratch::newUninitArray(N2, N1, mxCOMPLEX);
  if (out == nullptr) s.fail(Err::outOfMemory, "out of memory for the result");
  plhs[0] = out;
  deconvolve(kp, N1, N2, S, doubleValues(out));
  clock.mark("deconvolution");
  s.releaseAll();
  clock.mark("release");
  clock.print();
}
