// Times the transform entries through the stand-in host (FFTW transforms)
// and prints one markdown row per case:
//
//   bench_transforms [--quick]
//
// call      median of several calls of the entry (standin::call, its input
//           checks off: hashing 32 MB of inputs before and after a call
//           would take longer than the call at K = 10^6)
// host      of which inside the host functions (the stand-in's FFT runs on
//           one thread and plans every call; Octave's keeps its plans and
//           runs on its FFT threads)
// entry     the call less the host functions: what the entry itself
//           spends, comparable with Octave's stage budget
// checked   one call with the stand-in's input checks on, as the tests run
//           it
// Threads come from OMP_NUM_THREADS (threaded build).  Asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "standin/entries.h"
#include "standin/standin.h"

namespace {

// Values are uniform in [-scale/2, scale/2), so scale = 128 gives coordinates in [-64, 64), one
// period of a 128 grid. All draws come from the caller's generator, so adding or reordering calls
// changes every later input.
mxArray *filled(std::size_t m, std::size_t n, bool complex, std::mt19937_64 &rng, double scale) {
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  mxArray *a = mxCreateDoubleMatrix(m, n, complex ? mxCOMPLEX : mxREAL);
  for (std::size_t k = 0; k < m * n; ++k) mxGetPr(a)[k] = u(rng) * scale;
  if (complex)
    for (std::size_t k = 0; k < m * n; ++k) mxGetPi(a)[k] = u(rng) * scale;
  return a;
}

mxArray *scalar(double v) {
  mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(a)[0] = v;
  return a;
}

struct Timing {
  double call, host;
};

// One call's wall-clock seconds and its time inside host functions.
Timing once(EntryFn entry, const std::vector<const mxArray *> &prhs) {
  mxArray *out[2] = {nullptr, nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  auto err = standin::call(entry, 1, out, static_cast<int>(prhs.size()),
                           const_cast<const mxArray **>(prhs.data()));
  const auto t1 = std::chrono::steady_clock::now();
  if (err) std::printf("error: %s\n", err->c_str());
  mxDestroyArray(out[0]);
  return {std::chrono::duration<double>(t1 - t0).count(), standin::lastCall().hostSeconds};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int repeats = quick ? 3 : 7;
  std::mt19937_64 rng(42);
  std::printf("| entry | N1 = N2 | K | tol | call (ms) | host (ms) | entry (ms) | checked (ms) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  struct Case { int N; int K; double tol; };
  const Case cases[] = {{128, 20000, -1},   {256, 100000, -1}, {256, 100000, 1e-5},
                        {512, 200000, 1e-9}, {256, 1000000, -1}, {1024, 1000000, -1}};
  for (const Case &c : cases) {
    if (quick && c.K > 100000) continue;
    for (int forward = 0; forward < 2; ++forward) {
      EntryFn entry = forward ? gg_entry_nufft2_forward : gg_entry_nufft2_adjoint;
      std::vector<mxArray *> in = {filled(c.K, 1, false, rng, c.N), filled(c.K, 1, false, rng, c.N)};
      if (forward) {
        in.push_back(filled(c.N, c.N, true, rng, 1.0));
      } else {
        in.push_back(filled(c.K, 1, true, rng, 1.0));
        in.push_back(scalar(c.N));
        in.push_back(scalar(c.N));
      }
      if (c.tol > 0) in.push_back(scalar(c.tol));
      const std::vector<const mxArray *> prhs(in.begin(), in.end());
      standin::behaviour().checkInputs = true;
      const double checked = once(entry, prhs).call;  // also warms the module's scratch
      standin::behaviour().checkInputs = false;
      std::vector<double> call, host, own;
      for (int r = 0; r < repeats; ++r) {
        const Timing t = once(entry, prhs);
        call.push_back(t.call);
        host.push_back(t.host);
        own.push_back(t.call - t.host);
      }
      standin::behaviour().checkInputs = true;
      std::printf("| %s | %d | %d | %.0e | %.1f | %.1f | %.1f | %.1f |\n",
                  forward ? "nufft2_forward" : "nufft2_adjoint", c.N, c.K,
                  c.tol > 0 ? c.tol : 1e-11, median(call) * 1e3, median(host) * 1e3,
                  median(own) * 1e3, checked * 1e3);
      for (mxArray *a : in) mxDestroyArray(a);
    }
  }
  return 0;
}
