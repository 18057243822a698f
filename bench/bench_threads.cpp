// Where each thread's time goes in the spreading and interpolation
// kernels: the per-thread stage budget.
//
//   bench_threads [--quick] [--summary] [--threads a,b,...]
//
// Uproj and Vproj (double, default tol, w = 12) on N x N arrays (2N x 2N
// grid, N = 256 and 1024; 256 alone with --quick), K = 10^6 uniform points
// (10^5 with --quick), reduced as the entries reduce them, the forward's in
// column order as its entry orders them; on 1, 2, 4, 8 and every available
// thread unless --threads names the counts.  For each kernel and thread
// count: the call's median time, then per stage (a parallel region of the
// kernel) its wall time and, per thread, the time its part was busy and the
// time it waited for the slowest part (median over the calls), the window
// and count laps of the spreading pass split out.  --summary: one row per
// kernel and count instead, with the processor time of the slowest part
// summed over the stages (the call on otherwise idle cores) and that of
// all parts (the work, against one thread's).  Needs a threaded build
// made with GAUSSGRID_STAGE_TIMING (build-stages of scripts/bench); prints
// markdown, asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "forward/interp.h"
#include "random_samples.h"

#if !defined(GAUSSGRID_STAGE_TIMING)
int main() {
  std::fprintf(stderr, "bench_threads: not a GAUSSGRID_STAGE_TIMING build\n");
  return 1;
}
#else
namespace {

namespace profile = gg::threads::profile;

bool gSummary = false;

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One call's stages in the order of their first region: per stage, the
// summed wall time and per part the summed busy time, waiting time and
// laps.
struct Stage {
  std::string name;
  double wall = 0;
  std::vector<double> busy, cpu, wait;
  std::map<std::string, std::vector<double>> laps;
};

std::vector<Stage> stagesOfCall() {
  std::vector<Stage> stages;
  for (int i = 0; i < profile::count(); ++i) {
    const profile::Region &r = profile::record(i);
    auto it = std::find_if(stages.begin(), stages.end(),
                           [&](const Stage &s) { return s.name == r.name; });
    if (it == stages.end()) {
      stages.push_back(Stage{r.name, 0, {}, {}, {}, {}});
      it = stages.end() - 1;
    }
    Stage &s = *it;
    const int parts = std::min(r.parts, profile::kParts);
    if (static_cast<int>(s.busy.size()) < parts) {
      s.busy.resize(parts, 0.0);
      s.cpu.resize(parts, 0.0);
      s.wait.resize(parts, 0.0);
    }
    s.wall += r.t1 - r.t0;
    for (int p = 0; p < parts; ++p) {
      s.busy[p] += r.end[p] - r.start[p];
      s.cpu[p] += r.cpu[p];
      // Waiting: before the part starts (the team waking) and after it
      // ends (for the slowest part).
      s.wait[p] += (r.start[p] - r.t0) + (r.t1 - r.end[p]);
      double from = r.start[p];
      for (int l = 0; l < r.laps[p]; ++l) {
        std::vector<double> &v = s.laps[r.lapName[p][l]];
        if (static_cast<int>(v.size()) < parts) v.resize(parts, 0.0);
        v[p] += r.lapEnd[p][l] - from;
        from = r.lapEnd[p][l];
      }
    }
  }
  return stages;
}

std::string fixed(double seconds) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", seconds * 1e3);
  return b;
}

// Runs f `runs` times after one warm call, and prints the budget.
template <typename F>
double budget(const char *kernel, std::int32_t n, int threads, int runs, F f) {
  gg::threads::setCount(threads);
  f();
  std::vector<double> total;
  std::vector<std::vector<Stage>> calls;
  for (int r = 0; r < runs; ++r) {
    profile::start();
    const double t0 = profile::now();
    f();
    total.push_back(profile::now() - t0);
    profile::stop();
    calls.push_back(stagesOfCall());
  }
  const double call = median(total);
  if (gSummary) {
    // Per call: the sum over stages of the largest part's processor time
    // (what the call would take on otherwise idle cores) and the processor
    // time of all parts.
    std::vector<double> critical, work;
    for (const auto &c : calls) {
      double cr = 0, wk = 0;
      for (const Stage &st : c) {
        double mx = 0;
        for (double v : st.cpu) {
          mx = std::max(mx, v);
          wk += v;
        }
        cr += mx;
      }
      critical.push_back(cr);
      work.push_back(wk);
    }
    std::printf("| %s | %d | %d | %.1f | %.1f | %.1f |\n", kernel, n, threads, call * 1e3,
                median(critical) * 1e3, median(work) * 1e3);
    return call;
  }
  std::printf("\n**%s, N = %d, %d thread(s): %.1f ms a call** (median of %d)\n\n", kernel, n,
              threads, call * 1e3, runs);
  std::printf("| stage | wall ms |");
  for (int p = 0; p < threads; ++p) std::printf(" t%d |", p);
  std::printf("\n|---|---|");
  for (int p = 0; p < threads; ++p) std::printf("---|");
  std::printf("\n");
  const std::vector<Stage> &shape = calls.front();
  double staged = 0;
  for (std::size_t s = 0; s < shape.size(); ++s) {
    auto med = [&](auto get) {
      std::vector<double> v;
      for (const auto &c : calls)
        if (s < c.size()) v.push_back(get(c[s]));
      return median(v);
    };
    const double wall = med([](const Stage &st) { return st.wall; });
    staged += wall;
    const int parts = static_cast<int>(shape[s].busy.size());
    auto row = [&](const std::string &label, auto get) {
      std::printf("| %s | %s |", label.c_str(), label == shape[s].name ? fixed(wall).c_str() : "");
      for (int p = 0; p < threads; ++p)
        std::printf(" %s |", p < parts ? fixed(med([&](const Stage &st) { return get(st, p); })).c_str() : "");
      std::printf("\n");
    };
    row(shape[s].name, [](const Stage &st, int p) { return p < static_cast<int>(st.busy.size()) ? st.busy[p] : 0.0; });
    for (const auto &lap : shape[s].laps)
      row("  " + lap.first, [&](const Stage &st, int p) {
        auto it = st.laps.find(lap.first);
        return it != st.laps.end() && p < static_cast<int>(it->second.size()) ? it->second[p] : 0.0;
      });
    row("  on a processor", [](const Stage &st, int p) { return p < static_cast<int>(st.cpu.size()) ? st.cpu[p] : 0.0; });
    if (threads > 1)
      row("  waiting", [](const Stage &st, int p) { return p < static_cast<int>(st.wait.size()) ? st.wait[p] : 0.0; });
  }
  std::printf("| outside the stages | %s |", fixed(call - staged).c_str());
  for (int p = 0; p < threads; ++p) std::printf(" |");
  std::printf("\n");
  return call;
}

std::vector<int> parseCounts(const char *s) {
  std::vector<int> v;
  while (*s != '\0') {
    char *end = nullptr;
    const long n = std::strtol(s, &end, 10);
    if (end == s || n < 1) break;
    v.push_back(static_cast<int>(n));
    s = *end == ',' ? end + 1 : end;
  }
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  bool quick = false;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strcmp(argv[i], "--summary") == 0) gSummary = true;
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) counts = parseCounts(argv[++i]);
  }
  const int all = gg::threads::available();
  if (counts.empty()) {
    for (int t : {1, 2, 4, 8})
      if (t < all) counts.push_back(t);
    counts.push_back(all);
  }
  const std::int32_t K = quick ? 100000 : 1000000;
  const int runs = quick ? 3 : 7;
  const gg::KernelParams kp = gg::kernelParams(false, 0.0);
  const std::vector<std::int32_t> sizes =
      quick ? std::vector<std::int32_t>{256} : std::vector<std::int32_t>{256, 1024};
  std::printf("# Per-thread stage budget of the kernels (K = %d, w = %d)\n", K, kp.w);
  if (gSummary)
    std::printf("\n| kernel | N | threads | call ms | slowest part's processor ms | all parts' processor ms |\n|---|---|---|---|---|---|\n");
  for (std::int32_t n : sizes) {
    const std::int32_t M = 2 * n, N = 2 * n;
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    const RandomSamples samples = randomSamples(g, K, n);
    const std::vector<double> &xr = samples.xr, &xc = samples.xc, &re = samples.re,
                              &im = samples.im;
    // The forward's points in column order, reduced as it reduces them.
    std::vector<std::int32_t> order(K);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return static_cast<std::int32_t>(xc[a] + n) < static_cast<std::int32_t>(xc[b] + n);
    });
    std::vector<double> fr(K), fc(K);
    for (std::int32_t k = 0; k < K; ++k) {
      fr[k] = gg::reduceForward(xr[order[k]], n, false);
      fc[k] = gg::reduceForward(xc[order[k]], n, false);
    }
    std::vector<double> gRe(static_cast<std::size_t>(M) * N), gIm(gRe.size());
    for (std::size_t i = 0; i < gRe.size(); ++i) {
      gRe[i] = u(g);
      gIm[i] = u(g);
    }
    std::vector<double> tRe(K), tIm(K);
    for (int t : counts)
      budget("Uproj (adjoint)", n, t, runs, [&] {
        gg::Uproj({M, N, kp.w, K, xc.data(), xr.data(), kp.tau}, {re.data(), im.data()},
                  {gRe.data(), gIm.data()});
      });
    for (int t : counts)
      budget("Vproj (forward)", n, t, runs, [&] {
        gg::Vproj({M, N, kp.w, K, fc.data(), fr.data(), kp.tau}, {gRe.data(), gIm.data()},
                  {tRe.data(), tIm.data()});
      });
  }
  gg::threads::setCount(0);
  return 0;
}
#endif
