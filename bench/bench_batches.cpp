// Stage budget of the transforms for batches: what a call of C columns
// shares (the points' work) and what each column costs on its own, timed
// stage by stage through the kernels on this process's vector path, one
// thread, and the bound that budget puts on the time of one batched call
// against C single calls.  The host's work (sort, shifts and FFTs) is timed
// in Octave (bench_batches.m); its per-column and shared shares are read
// from the command line, in seconds.
//
//   bench_batches [N K C runs sortSeconds fftSecondsPerColumn]
//
// Prints markdown; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "forward/interp.h"

namespace {

template <typename F>
double medianSeconds(int runs, F f) {
  std::vector<double> t;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

volatile double sink;

}  // namespace

int main(int argc, char **argv) {
  const int N = argc > 1 ? std::atoi(argv[1]) : 256;
  const int K = argc > 2 ? static_cast<int>(std::atof(argv[2])) : 1000000;
  const int C = argc > 3 ? std::atoi(argv[3]) : 8;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
  const double sortSeconds = argc > 5 ? std::atof(argv[5]) : 0.0;
  const double fftSeconds = argc > 6 ? std::atof(argv[6]) : 0.0;
  gg::threads::setCount(1);
  const gg::KernelParams kp = gg::kernelParams(false, 0.0);
  const int M = 2 * N, W = 2 * N;
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  std::vector<double> xi1(K), xi2(K), x1(K), x2(K), dRe(K), dIm(K), tRe(K), tIm(K);
  for (int k = 0; k < K; ++k) {
    xi1[k] = u(rng) * N;
    xi2[k] = u(rng) * N;
    dRe[k] = u(rng);
    dIm[k] = u(rng);
  }
  std::vector<double> gRe(static_cast<std::size_t>(M) * W), gIm(gRe.size());
  for (std::size_t i = 0; i < gRe.size(); ++i) {
    gRe[i] = u(rng);
    gIm[i] = u(rng);
  }

  const double reduce = medianSeconds(runs, [&] {
    for (int k = 0; k < K; ++k) {
      x1[k] = gg::reduceForward(xi1[k], N, false);
      x2[k] = gg::reduceForward(xi2[k], N, false);
    }
  });
  const double factors = medianSeconds(runs, [&] {
    double s = 0;
    for (int k = 0; k < K; ++k) {
      const gg::detail::PointFactors f = gg::detail::pointFactors(x2[k], x1[k], kp.w, kp.tau);
      s += f.w0 + f.eb0 + f.ea1 + f.eb1 + f.ea0;
    }
    sink = s;
  });
  std::vector<double> oRe(gRe.size()), oIm(gRe.size());
  const double spread = medianSeconds(runs, [&] {
    gg::Uproj({M, W, kp.w, K, x1.data(), x2.data(), kp.tau}, {dRe.data(), dIm.data()},
              {oRe.data(), oIm.data()});
  });
  const double spreadEmpty = medianSeconds(runs, [&] {
    gg::Uproj({M, W, kp.w, 0, x1.data(), x2.data(), kp.tau}, {dRe.data(), dIm.data()},
              {oRe.data(), oIm.data()});
  });
  // The forward transform interpolates in the order of its sort key
  // (xi1 less whole half periods).
  std::vector<int> order(K);
  for (int k = 0; k < K; ++k) order[k] = k;
  const double h = N / 2;
  auto key = [&](int k) { return x1[k] - std::trunc(x1[k] / h) * h; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  {
    std::vector<double> s1(K), s2(K);
    for (int k = 0; k < K; ++k) {
      s1[k] = x1[order[k]];
      s2[k] = x2[order[k]];
    }
    x1.swap(s1);
    x2.swap(s2);
  }
  const double interp = medianSeconds(runs, [&] {
    gg::Vproj({M, W, kp.w, K, x1.data(), x2.data(), kp.tau}, {gRe.data(), gIm.data()},
              {tRe.data(), tIm.data()});
  });
  const double interpEmpty = medianSeconds(runs, [&] {
    gg::Vproj({M, W, kp.w, 0, x1.data(), x2.data(), kp.tau}, {gRe.data(), gIm.data()},
              {tRe.data(), tIm.data()});
  });

  // Shared: reduction (and sort, forward), per-point factors.  Per column:
  // the window loops (their weights included), the grid's fixed work, the
  // host FFT.  `ideal` takes the factors out of every column but one (as
  // the entries do); the last rows ask what window loops that share more
  // (the weights of each cell, a layout of the columns side by side) would
  // have to reach.
  const double windowsA = spread - spreadEmpty - factors, windowsF = interp - interpEmpty - factors;
  const double singleA = reduce + spread + fftSeconds;
  const double singleF = sortSeconds + reduce + interp + fftSeconds;
  const double batchA = reduce + C * (spread + fftSeconds);
  const double batchF = sortSeconds + reduce + C * (interp + fftSeconds);
  const double idealA = reduce + factors + C * (spread - factors + fftSeconds);
  const double idealF = sortSeconds + reduce + factors + C * (interp - factors + fftSeconds);
  std::printf("N = %d, K = %d, C = %d, w = %d, one thread, median of %d\n\n", N, K, C, kp.w, runs);
  std::printf("| stage (one column) | adjoint s | forward s |\n|---|---|---|\n");
  std::printf("| reduction (shared) | %.3f | %.3f |\n", reduce, reduce);
  std::printf("| sort, host (shared) | - | %.3f |\n", sortSeconds);
  std::printf("| per-point factors (shareable) | %.3f | %.3f |\n", factors, factors);
  std::printf("| window loops | %.3f | %.3f |\n", windowsA, windowsF);
  std::printf("| grid work without points (folds / extension) | %.3f | %.3f |\n", spreadEmpty,
              interpEmpty);
  std::printf("| shifts and FFT, host | %.3f | %.3f |\n\n", fftSeconds, fftSeconds);
  std::printf("| bound on batch / %d singles | adjoint | forward |\n|---|---|---|\n", C);
  std::printf("| points' work shared, factors per column | %.2f | %.2f |\n", batchA / (C * singleA),
              batchF / (C * singleF));
  std::printf("| and the factors shared (this build) | %.2f | %.2f |\n", idealA / (C * singleA),
              idealF / (C * singleF));
  for (double share : {0.64, 0.5}) {
    const double a = reduce + factors + C * (spread - factors - windowsA * (1 - share) + fftSeconds);
    const double f = sortSeconds + reduce + factors +
                     C * (interp - factors - windowsF * (1 - share) + fftSeconds);
    std::printf("| and window loops %.2fx as fast | %.2f | %.2f |\n", share, a / (C * singleA),
                f / (C * singleF));
  }
  return 0;
}
