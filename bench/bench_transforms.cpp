// Times the plug-ins through the stand-in host (FFTW transforms) and prints
// one line per case: size, tolerance, best of a few runs, points per second.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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

// Returns the fastest run, which is the one least disturbed by other load. An entry that reports
// an error is printed but its time still counts towards the minimum.
double bestSeconds(EntryFn entry, std::vector<mxArray *> &in, int repeats) {
  double best = 1e300;
  std::vector<const mxArray *> prhs(in.begin(), in.end());
  for (int r = 0; r < repeats; ++r) {
    mxArray *out[2] = {nullptr, nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    auto err = standin::call(entry, 1, out, static_cast<int>(prhs.size()), prhs.data());
    const auto t1 = std::chrono::steady_clock::now();
    if (err) std::printf("error: %s\n", err->c_str());
    // Freed after the second clock reading, so the release is not timed and results do not pile up
    // over the repeats.
    mxDestroyArray(out[0]);
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

void release(std::vector<mxArray *> &in) {
  for (mxArray *a : in) mxDestroyArray(a);
}

}  // namespace

int main(int argc, char **argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int repeats = quick ? 1 : 3;
  std::mt19937_64 rng(42);
  std::printf("%-16s %6s %6s %9s %8s %10s %12s\n", "entry", "N1", "N2", "K", "tol", "seconds",
              "points/s");
  struct Case { int N; int K; double tol; };
  // A negative tol means the argument is left out; the table then prints 1e-11, which matches the
  // default eps of 1e-12 being tol / 10.
  const Case cases[] = {{128, 20000, -1}, {256, 100000, -1}, {256, 100000, 1e-5}, {512, 200000, 1e-9}};
  for (const Case &c : cases) {
    // Quick mode keeps just the 128 case, whose K equals the limit.
    if (quick && c.K > 20000) continue;
    for (int forward = 0; forward < 2; ++forward) {
      EntryFn entry = forward ? gg_entry_nufft2_forward : gg_entry_nufft2_adjoint;
      std::vector<mxArray *> in = {filled(c.K, 1, false, rng, c.N), filled(c.K, 1, false, rng, c.N)};
      if (forward) {
        in.push_back(filled(c.N, c.N, true, rng, 1.0));
      } else {
        in.push_back(filled(c.K, 1, true, rng, 1.0));
        // The adjoint's inputs are K-long vectors, so the grid size has to be passed; the forward
        // input carries it in its N by N shape.
        in.push_back(scalar(c.N));
        in.push_back(scalar(c.N));
      }
      if (c.tol > 0) in.push_back(scalar(c.tol));
      const double s = bestSeconds(entry, in, repeats);
      std::printf("%-16s %6d %6d %9d %8.0e %10.4f %12.3e\n",
                  forward ? "nufft2_forward" : "nufft2_adjoint", c.N, c.N, c.K,
                  c.tol > 0 ? c.tol : 1e-11, s, c.K / s);
      release(in);
    }
  }
  return 0;
}
