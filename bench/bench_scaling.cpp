// How the spreading kernel scales with threads, next to what the machine
// gives a loop that only computes.
//
//   bench_scaling [--quick]
//
// Uproj (double, default tol, w = 12) on N x N arrays (2N x 2N grid) with
// K = 10^6 uniform points (10^5 with --quick), reduced as the adjoint entry
// reduces them, on 1, 2, 4, 8 and every available thread
// (threads::setCount); min and median of nine calls, and the speed-up of
// the min over one thread.  The last column runs twenty-four independent
// multiply chains per thread (more than the multipliers keep in flight) on
// the same thread counts, touching no memory: the speed-up that shared
// cores, turbo and a hypervisor leave to a loop bound by arithmetic alone.  Build with -DGAUSSGRID_THREADS=ON
// (target bench); prints markdown, asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "random_samples.h"

namespace {

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Times {
  double min, median;
};

template <typename F>
Times timeRuns(int runs, F f) {
  std::vector<double> t;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(seconds(t0));
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

// Twenty-four independent multiply chains per part; the sum keeps them
// live.
volatile double gSink = 0.0;
double ceilingSeconds(int threads) {
  constexpr long kSteps = 20'000'000;
  const auto t0 = std::chrono::steady_clock::now();
  double sums[gg::threads::kMaxForced] = {};
  gg::threads::run(threads, [&](int part, int) {
    double a[24];
    for (int i = 0; i < 24; ++i) a[i] = 1.0 + 1e-9 * (i + part);
    for (long k = 0; k < kSteps; ++k)
      for (int i = 0; i < 24; ++i) a[i] = a[i] * 0.9999999999;
    double s = 0.0;
    for (double v : a) s = s + v;
    sums[part] = s;
  });
  double s = 0.0;
  for (int i = 0; i < threads; ++i) s = s + sums[i];
  gSink = s;
  return seconds(t0);
}

}  // namespace

int main(int argc, char **argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int all = gg::threads::available();
  std::vector<int> counts;
  for (int t : {1, 2, 4, 8})
    if (t < all) counts.push_back(t);
  counts.push_back(all);
  const std::int32_t K = quick ? 100000 : 1000000;
  const int runs = quick ? 3 : 9;
  const gg::KernelParams kp = gg::kernelParams(false, 0.0);

  // The fastest of three runs per count, after one run on every thread.
  ceilingSeconds(all);
  std::vector<double> ceiling;
  for (int t : counts) {
    double best = ceilingSeconds(t);
    for (int r = 0; r < 2; ++r) best = std::min(best, ceilingSeconds(t));
    ceiling.push_back(best);
  }

  std::printf("| N | threads | min | median | speed-up (min) | compute-only loop speed-up |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const std::vector<std::int32_t> sizes =
      quick ? std::vector<std::int32_t>{256} : std::vector<std::int32_t>{256, 512, 1024};
  for (std::int32_t n : sizes) {
    const std::int32_t M = 2 * n, N = 2 * n;
    std::mt19937_64 g(11);
    const RandomSamples samples = randomSamples(g, K, n);
    const std::vector<double> &xr = samples.xr, &xc = samples.xc, &re = samples.re,
                              &im = samples.im;
    std::vector<double> oRe(static_cast<std::size_t>(M) * N), oIm(oRe.size());
    double one = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      gg::threads::setCount(counts[i]);
      const Times t = timeRuns(runs, [&] {
        gg::Uproj({M, N, kp.w, K, xc.data(), xr.data(), kp.tau}, {re.data(), im.data()},
                  {oRe.data(), oIm.data()});
      });
      if (i == 0) one = t.min;
      std::printf("| %d | %d | %.1f ms | %.1f ms | %.2fx | %.2fx |\n", n, counts[i], t.min * 1e3,
                  t.median * 1e3, one / t.min, ceiling[0] / ceiling[i] * counts[i]);
    }
  }
  gg::threads::setCount(0);
  return 0;
}
