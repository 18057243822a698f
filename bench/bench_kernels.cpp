// Times the compute kernels on one core (default build) or on all cores
// (a build with GAUSSGRID_THREADS), side by side with the reference kernels
// and, for the dense kernels, with OpenBLAS dgemm and a plain store loop.
// It prints figures only; nothing here asserts a time.
//
//   bench_kernels [--quick] [--threads N] [--skip-reference] [--tsv FILE]
//   bench_kernels --report FILE...
//
// A run prints markdown tables: each time is the median of several runs of
// the kernel on inputs made once (the variants of a case interleaved), with
// the speed-up over the reference in parentheses.  Every timed output is
// hashed; a path whose hash differs from the reference's is marked
// "(bits differ!)": the timing of a wrong kernel means nothing.  --tsv also writes the raw rows, and --report merges the
// rows of several runs (the default build's and the threaded build's) into
// one set of tables.
//
// Default build: the reference, then every supported path on one thread,
// then OpenBLAS / the store loop on one thread.  Threaded build: the
// reference, then the process's default path and OpenBLAS / the store loop
// on N threads (all cores by default; threads::setCount(N)).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "common/simd.h"
#include "common/threads.h"
#include "dense/dense_kernels.h"
#include "forward/interp.h"
#include "reference/reference.h"

#if defined(GAUSSGRID_BENCH_OPENBLAS)
#include <cblas.h>
#endif

namespace {

using gg::simd::Path;

// ---------------------------------------------------------------- options

struct Options {
  bool quick = false;
  bool skipReference = false;
  int threads = 1;
  std::string tsv;
  std::vector<std::string> report;
};

bool threadedBuild() {
#if defined(GAUSSGRID_THREADS)
  return true;
#else
  return false;
#endif
}

bool haveBlas() {
#if defined(GAUSSGRID_BENCH_OPENBLAS)
  return true;
#else
  return false;
#endif
}

// ------------------------------------------------------------------ rows

// One measurement: section ("transforms" or "dense"), kernel, case, variant
// ("reference", a path name, "threads", "baseline", "baseline-threads"),
// median seconds, samples taken, and the hash of the output ("-" when the
// output is not comparable, as for the baselines).
struct Row {
  std::string section, kernel, label, variant;
  double seconds = 0;
  int samples = 0;
  std::string hash;
};

// Facts about a run ("build", "default-path", "threads",
// "dgemm", "transforms"): what the report's titles name.
using Meta = std::map<std::string, std::string>;

struct Results {
  Meta meta;
  std::vector<Row> rows;
};

// FNV-1a over the 64-bit words of every output array.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  void add(const double *p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + k, sizeof word);
      h = (h ^ word) * 1099511628211ull;
    }
  }
  std::string text() const {
    char s[32];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
  }
};

// --------------------------------------------------------------- timing

double seconds(const std::function<void()> &f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  const std::size_t n = t.size();
  return n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
}

// A kernel to time: run() computes into the case's outputs.
struct Variant {
  std::string name;
  std::function<void()> run;
  bool comparable;  // output defined to equal the reference's bits
  int threads = 1;  // threads it runs on
};

// Spins on this thread for a while: idle workers of a multi-threaded run
// (OpenBLAS's above all) keep spinning before they sleep and would steal
// cores from the next run.  A spin, unlike a sleep, keeps this core's clock
// and caches where the timed runs have them.
void settle() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Samples of one variant: a warm-up run (after which hash() is taken), then
// timed runs until it has `wanted` of them; a run longer than a second is
// warm after the first, which then counts, and three samples suffice.
struct Samples {
  std::vector<double> t;
  std::size_t wanted;
  std::string hash = "-";
};

Samples warmUp(const Variant &v, const Options &o, const std::function<std::string()> &hash) {
  Samples s{{}, static_cast<std::size_t>(o.quick ? 3 : 5)};
  const double first = seconds(v.run);
  if (v.comparable) s.hash = hash();
  if (first > 1.0) {
    s.t.push_back(first);
    s.wanted = 3;
  }
  return s;
}

// Times the variants of one case.  The kernels (every comparable variant)
// are interleaved: a warm-up round, then rounds that run each once, so that
// a change of load on the machine meets all of them alike.  The baselines
// follow, each on its own, with a pause after a multi-threaded one.  Each
// figure is the median of 5 samples (3 with --quick).
void timeCase(Results &res, const Options &o, const std::string &section,
              const std::string &kernel, const std::string &label,
              const std::vector<Variant> &variants, const std::function<std::string()> &hash) {
  const std::size_t n = variants.size();
  std::vector<Samples> s(n);
  std::vector<std::size_t> kernels, baselines;
  for (std::size_t i = 0; i < n; ++i) (variants[i].comparable ? kernels : baselines).push_back(i);
  for (std::size_t i : kernels) s[i] = warmUp(variants[i], o, hash);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i : kernels) {
      if (s[i].t.size() >= s[i].wanted) continue;
      s[i].t.push_back(seconds(variants[i].run));
      more = more || s[i].t.size() < s[i].wanted;
    }
  }
  for (std::size_t i : baselines) {
    s[i] = warmUp(variants[i], o, hash);
    while (s[i].t.size() < s[i].wanted) s[i].t.push_back(seconds(variants[i].run));
    if (variants[i].threads > 1) settle();
  }
  for (std::size_t i = 0; i < n; ++i) {
    Row r{section,      kernel, label, variants[i].name, median(s[i].t),
          static_cast<int>(s[i].t.size()), s[i].hash};
    std::fprintf(stderr, "  %-22s %-26s %-16s %10.4f s\n", kernel.c_str(), label.c_str(),
                 variants[i].name.c_str(), r.seconds);
    res.rows.push_back(r);
  }
}

// ---------------------------------------------------------------- inputs

std::vector<double> uniform(std::size_t n, double lo, double hi, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<double> v(n);
  for (double &x : v) x = u(rng);
  return v;
}

// The variants every kernel gets in this build: `reference` (the gg::ref
// kernel, unless skipped), then each supported path on one thread, onPath(p)
// (default build), or the process's default path, onDefault(), on o.threads
// threads (threaded build).
std::vector<Variant> pathVariants(const Options &o, const std::function<void()> &reference,
                                  const std::function<std::function<void()>(Path)> &onPath,
                                  const std::function<void()> &onDefault) {
  std::vector<Variant> v;
  if (!o.skipReference) v.push_back({"reference", reference, true});
  if (threadedBuild()) {
    v.push_back({"threads", [=] {
                   gg::threads::setCount(o.threads);
                   onDefault();
                   gg::threads::setCount(1);
                 },
                 true, o.threads});
  } else {
    for (Path p : gg::simd::kAllPaths)
      if (gg::simd::supported(p)) v.push_back({gg::simd::name(p), onPath(p), true});
  }
  return v;
}

// ------------------------------------------------------------ transforms

struct TransformInputs {
  std::int32_t M, N, K;
  gg::KernelParams kp;
  std::vector<double> xrA, xcA, dRe, dIm;  // adjoint: reduced positions, samples
  std::vector<double> xrF, xcF, gRe, gIm;  // forward: positions in processing order, grid
};

// Processing-order key of the forward transform: xi1 less the whole
// multiples of h = floor(N1/2) that truncation of xi1/h gives.
double sortKey(double x, std::int32_t h) {
  const double q = x / static_cast<double>(h);
  return x - static_cast<double>(static_cast<std::int64_t>(q) * h);
}

// K uniform points over one period of an N1 x N2 array, reduced as each
// transform reduces them; the forward points sorted by key as the host
// sorts them (stably), so that they arrive in the order the kernel sees.
TransformInputs transformInputs(std::int32_t N1, std::int32_t N2, std::int32_t K, bool hasTol,
                                double tol) {
  TransformInputs in;
  in.M = 2 * N2;
  in.N = 2 * N1;
  in.K = K;
  in.kp = gg::kernelParams(hasTol, tol);
  std::mt19937_64 rng(20240611);
  const std::vector<double> xi1 = uniform(K, -0.5 * N1, 0.5 * N1, rng);
  const std::vector<double> xi2 = uniform(K, -0.5 * N2, 0.5 * N2, rng);
  in.dRe = uniform(K, -1, 1, rng);
  in.dIm = uniform(K, -1, 1, rng);
  in.xrA.resize(K);
  in.xcA.resize(K);
  for (std::int32_t k = 0; k < K; ++k) {
    in.xrA[k] = gg::reduceAdjoint(xi2[k], N2);
    in.xcA[k] = gg::reduceAdjoint(xi1[k], N1);
  }
  std::vector<std::int32_t> order(K);
  for (std::int32_t k = 0; k < K; ++k) order[k] = k;
  std::vector<double> key(K);
  for (std::int32_t k = 0; k < K; ++k) key[k] = sortKey(xi1[k], N1 / 2);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return key[a] < key[b]; });
  in.xrF.resize(K);
  in.xcF.resize(K);
  for (std::int32_t d = 0; d < K; ++d) {
    in.xrF[d] = gg::reduceForward(xi2[order[d]], N2, in.kp.single);
    in.xcF[d] = gg::reduceForward(xi1[order[d]], N1, in.kp.single);
  }
  const std::size_t cells = static_cast<std::size_t>(in.M) * in.N;
  in.gRe = uniform(cells, -1, 1, rng);
  in.gIm = uniform(cells, -1, 1, rng);
  return in;
}

void benchTransforms(Results &res, const Options &o) {
  const std::int32_t N1 = 512, N2 = 512, K = o.quick ? 100000 : 1000000;
  res.meta["transforms"] = "512 x 512 array (M = N = 1024 grid), K = " + std::to_string(K) +
                           " uniform points";
  struct Tol {
    bool has;
    double tol;
    const char *name;
  };
  for (const Tol &tol : {Tol{false, 0, "default tol"}, Tol{true, 1e-5, "tol 1e-5"}}) {
    const TransformInputs in = transformInputs(N1, N2, K, tol.has, tol.tol);
    const std::string label = "w = " + std::to_string(in.kp.w) + ", " + tol.name;
    const std::size_t cells = static_cast<std::size_t>(in.M) * in.N;
    std::vector<double> oRe(cells), oIm(cells), tRe(K), tIm(K);
    const std::int32_t M = in.M, N = in.N, w = in.kp.w;
    const double tau = in.kp.tau;
    const bool single = in.kp.single;
    auto gridHash = [&] {
      Hash h;
      h.add(oRe.data(), cells);
      h.add(oIm.data(), cells);
      return h.text();
    };
    auto pointHash = [&] {
      Hash h;
      h.add(tRe.data(), K);
      h.add(tIm.data(), K);
      return h.text();
    };
    const double *xrA = in.xrA.data(), *xcA = in.xcA.data(), *dRe = in.dRe.data(),
                 *dIm = in.dIm.data();
    const double *xrF = in.xrF.data(), *xcF = in.xcF.data(), *gRe = in.gRe.data(),
                 *gIm = in.gIm.data();
    double *or_ = oRe.data(), *oi = oIm.data(), *tr = tRe.data(), *ti = tIm.data();

    const std::string spread = single ? "Uproj_single_prec" : "Uproj";
    timeCase(res, o, "transforms", spread, label,
             pathVariants(
                 o,
                 [=] {
                   single ? gg::ref::Uproj_single_prec(M, N, w, K, xrA, xcA, tau, dRe, dIm, or_, oi)
                          : gg::ref::Uproj(M, N, w, K, xrA, xcA, tau, dRe, dIm, or_, oi);
                 },
                 [=](Path p) -> std::function<void()> {
                   return [=] {
                     const gg::Geometry g{M, N, w, K, xcA, xrA, tau};
                     single ? gg::Uproj_single_prec(g, {dRe, dIm}, {or_, oi}, {p})
                            : gg::Uproj(g, {dRe, dIm}, {or_, oi}, {p});
                   };
                 },
                 [=] {
                   const gg::Geometry g{M, N, w, K, xcA, xrA, tau};
                   single ? gg::Uproj_single_prec(g, {dRe, dIm}, {or_, oi})
                          : gg::Uproj(g, {dRe, dIm}, {or_, oi});
                 }),
             gridHash);

    const std::string interp = single ? "Vproj_single_precision" : "Vproj";
    timeCase(res, o, "transforms", interp, label,
             pathVariants(
                 o,
                 [=] {
                   single ? gg::ref::Vproj_single_precision(M, N, w, K, xrF, xcF, tau, gRe, gIm, tr, ti)
                          : gg::ref::Vproj(M, N, w, K, xrF, xcF, tau, gRe, gIm, tr, ti);
                 },
                 [=](Path p) -> std::function<void()> {
                   return [=] {
                     const gg::Geometry g{M, N, w, K, xcF, xrF, tau};
                     single ? gg::Vproj_single_precision(g, {gRe, gIm}, {tr, ti}, {p})
                            : gg::Vproj(g, {gRe, gIm}, {tr, ti}, {p});
                   };
                 },
                 [=] {
                   const gg::Geometry g{M, N, w, K, xcF, xrF, tau};
                   single ? gg::Vproj_single_precision(g, {gRe, gIm}, {tr, ti})
                          : gg::Vproj(g, {gRe, gIm}, {tr, ti});
                 }),
             pointHash);
  }
}

// ----------------------------------------------------------------- dense

// Baselines run on one thread in the default build and on o.threads in the
// threaded build.
int baselineThreads(const Options &o) { return threadedBuild() ? o.threads : 1; }

std::string baselineVariant() { return threadedBuild() ? "baseline-threads" : "baseline"; }

#if defined(GAUSSGRID_BENCH_OPENBLAS)
// C (m x n) = A (m x k) * B (k x n), column-major, leading dimensions m, k.
void dgemm(int m, int n, int k, const double *A, const double *B, double *C) {
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, 1.0, A, m, B, k, 0.0, C, m);
}
#endif

// The rate of writing memory: m*L doubles (1.0, as ones(m, L) writes),
// split into n contiguous parts on n threads.
__attribute__((noinline)) void storeLoop(double *T, std::size_t count, int n) {
  gg::threads::run(n, [=](int part, int parts) {
    const std::size_t lo = count * part / parts, hi = count * (part + 1) / parts;
    for (std::size_t k = lo; k < hi; ++k) T[k] = 1.0;
  });
}

void benchTruncated(Results &res, const Options &o, std::int32_t mA, std::int32_t mB,
                    std::int32_t L, const std::string &label) {
  std::mt19937_64 rng(7);
  const std::vector<double> A = uniform(static_cast<std::size_t>(mA) * mB, -1, 1, rng);
  const std::vector<double> B = uniform(static_cast<std::size_t>(mB) * L, -1, 1, rng);
  const std::size_t out = static_cast<std::size_t>(mA) * L;
  std::vector<double> C(out);
  const double *a = A.data(), *b = B.data();
  double *c = C.data();
  std::vector<Variant> v = pathVariants(
      o, [=] { gg::ref::TruncatedProduct(mA, mB, L, a, b, c); },
      [=](Path p) -> std::function<void()> {
        return [=] { gg::TruncatedProduct({mA, mB, L, a, b, c}, {p}); };
      },
      [=] { gg::TruncatedProduct({mA, mB, L, a, b, c}); });
#if defined(GAUSSGRID_BENCH_OPENBLAS)
  const int nb = baselineThreads(o);
  v.push_back({baselineVariant(), [=] {
                 openblas_set_num_threads(nb);
                 dgemm(mA, L, mB, a, b, c);
               },
               false, nb});
#endif
  timeCase(res, o, "dense", "TruncatedProduct", label, v, [&] {
    Hash h;
    h.add(C.data(), out);
    return h.text();
  });
}

void benchPaired(Results &res, const Options &o, std::int32_t n) {
  const std::int32_t mA = n, mB = n, mP = n, L = n;
  std::mt19937_64 rng(11);
  const std::size_t sq = static_cast<std::size_t>(n) * n;
  const std::vector<double> A = uniform(sq, -1, 1, rng), B = uniform(sq, -1, 1, rng),
                            P = uniform(sq, -1, 1, rng), w = uniform(L, 0.5, 2, rng),
                            cRe = uniform(L, -1, 1, rng), cIm = uniform(L, -1, 1, rng);
  std::vector<double> X(sq), Yre(sq), Yim(sq), Pw(sq);
  const double *a = A.data(), *b = B.data(), *p = P.data(), *wp = w.data(), *cr = cRe.data(),
               *ci = cIm.data();
  double *x = X.data(), *yr = Yre.data(), *yi = Yim.data(), *pw = Pw.data();
  std::vector<Variant> v = pathVariants(
      o, [=] { gg::ref::PairedProducts(mA, mB, mP, L, a, b, p, wp, cr, ci, x, yr, yi); },
      [=](Path path) -> std::function<void()> {
        return [=] {
          gg::PairedProducts({mA, mB, mP, L, a, b, p, wp, cr, ci, x, yr, yi}, {path});
        };
      },
      [=] { gg::PairedProducts({mA, mB, mP, L, a, b, p, wp, cr, ci, x, yr, yi}); });
#if defined(GAUSSGRID_BENCH_OPENBLAS)
  // The host's A*(P.*w) and B*(P.*w): the scaled P, then two products.
  const int nb = baselineThreads(o);
  v.push_back({baselineVariant(), [=] {
                 openblas_set_num_threads(nb);
                 for (std::int32_t l = 0; l < L; ++l)
                   for (std::int32_t j = 0; j < mP; ++j)
                     pw[j + static_cast<std::size_t>(l) * mP] = p[j + static_cast<std::size_t>(l) * mP] * wp[l];
                 dgemm(mA, L, mP, a, pw, x);
                 dgemm(mB, L, mP, b, pw, yr);
               },
               false, nb});
#endif
  timeCase(res, o, "dense", "PairedProducts", "n = " + std::to_string(n) + ", X and Y", v, [&] {
    Hash h;
    h.add(X.data(), sq);
    h.add(Yre.data(), sq);
    h.add(Yim.data(), sq);
    return h.text();
  });
}

void benchLegendre(Results &res, const Options &o, std::int32_t m, std::int32_t L) {
  std::mt19937_64 rng(13);
  const std::vector<double> x = uniform(m, -1, 1, rng);
  const std::size_t out = static_cast<std::size_t>(m) * L;
  std::vector<double> T(out);
  const double *xp = x.data();
  double *t = T.data();
  std::vector<Variant> v = pathVariants(
      o, [=] { gg::ref::LegendreTable(m, L, xp, t); },
      [=](Path p) -> std::function<void()> { return [=] { gg::LegendreTable({m, L, xp, t}, {p}); }; },
      [=] { gg::LegendreTable({m, L, xp, t}); });
  const int nb = baselineThreads(o);
  v.push_back({baselineVariant(), [=] { storeLoop(t, out, nb); }, false, nb});
  timeCase(res, o, "dense", "LegendreTable",
           "m = " + std::to_string(m) + ", L = " + std::to_string(L), v, [&] {
             Hash h;
             h.add(T.data(), out);
             return h.text();
           });
}

void benchDense(Results &res, const Options &o) {
  res.meta["dgemm"] = haveBlas() ? "OpenBLAS cblas_dgemm" : "";
  for (std::int32_t n : o.quick ? std::vector<std::int32_t>{500} : std::vector<std::int32_t>{500, 1000, 2000})
    benchTruncated(res, o, n, n, n, "n = " + std::to_string(n));
  const std::int32_t tall = o.quick ? 20000 : 100000;
  benchTruncated(res, o, tall, 64, 64, std::to_string(tall) + " x 64 * 64 x 64");
  benchPaired(res, o, o.quick ? 500 : 2000);
  benchLegendre(res, o, o.quick ? 20000 : 100000, 200);
}

// ---------------------------------------------------------------- report

bool writeTsv(const Results &res, const std::string &file) {
  std::ofstream f(file);
  if (!f) return false;
  for (const auto &[k, v] : res.meta) f << "#meta\t" << k << '\t' << v << '\n';
  char t[64];
  for (const Row &r : res.rows) {
    std::snprintf(t, sizeof t, "%.9g", r.seconds);
    f << r.section << '\t' << r.kernel << '\t' << r.label << '\t' << r.variant << '\t' << t
      << '\t' << r.samples << '\t' << r.hash << '\n';
  }
  return static_cast<bool>(f);
}

// Rows of the threaded build keep their own reference apart, as
// "reference@threads": the threaded figures are compared with the
// reference timed in the same process, interleaved with them.
bool readTsv(const std::string &file, Results &res) {
  std::ifstream f(file);
  if (!f) return false;
  std::string line, build;
  while (std::getline(f, line)) {
    std::vector<std::string> cell;
    std::stringstream s(line);
    std::string c;
    while (std::getline(s, c, '\t')) cell.push_back(c);
    if (cell.size() == 3 && cell[0] == "#meta") {
      if (cell[1] == "build") build = cell[2];
      // Facts of the first file win (the default build's, as listed first).
      res.meta.emplace(cell[1], cell[2]);
    } else if (cell.size() == 7) {
      const std::string variant =
          build == "threads" && cell[3] == "reference" ? "reference@threads" : cell[3];
      res.rows.push_back({cell[0], cell[1], cell[2], variant, std::atof(cell[4].c_str()),
                          std::atoi(cell[5].c_str()), cell[6]});
    }
  }
  return true;
}

std::string fmtTime(double s) {
  char b[32];
  if (s >= 1.0)
    std::snprintf(b, sizeof b, "%.3f s", s);
  else
    std::snprintf(b, sizeof b, "%.4g ms", s * 1e3);
  return b;
}

std::string fmtRatio(double r) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", r);
  return b;
}

// The cases of one section in the order of their first row, each with its
// rows by variant.
struct Case {
  std::string kernel, label;
  std::map<std::string, const Row *> by;
};

std::vector<Case> casesOf(const Results &res, const std::string &section) {
  std::vector<Case> cases;
  for (const Row &r : res.rows) {
    if (r.section != section) continue;
    auto it = std::find_if(cases.begin(), cases.end(), [&](const Case &c) {
      return c.kernel == r.kernel && c.label == r.label;
    });
    if (it == cases.end()) {
      cases.push_back({r.kernel, r.label, {}});
      it = cases.end() - 1;
    }
    if (!it->by.count(r.variant)) it->by[r.variant] = &r;
  }
  return cases;
}

// "time (speed-up over the reference)", flagged when the bits differ.
// The threaded variant is compared with the reference of its own run when
// that is there.
std::string cell(const Case &c, const std::string &variant) {
  auto it = c.by.find(variant);
  if (it == c.by.end()) return "";
  const Row &r = *it->second;
  std::string s = fmtTime(r.seconds);
  auto ref = c.by.find(variant == "threads" && c.by.count("reference@threads")
                           ? "reference@threads" : "reference");
  if (ref == c.by.end()) ref = c.by.find("reference@threads");
  if (ref != c.by.end() && ref->second != &r) {
    s += " (" + fmtRatio(ref->second->seconds / r.seconds) + "x)";
    if (r.hash != "-" && ref->second->hash != r.hash) s += " (bits differ!)";
  }
  return s;
}

std::string ratio(const Case &c, const std::string &num, const std::string &den) {
  auto a = c.by.find(num), b = c.by.find(den);
  if (a == c.by.end() || b == c.by.end()) return "";
  return fmtRatio(a->second->seconds / b->second->seconds);
}

// The columns present: the reference, the paths, the threaded variant.
std::vector<std::string> variantsPresent(const std::vector<Case> &cases,
                                         const std::vector<std::string> &order) {
  std::vector<std::string> v;
  for (const std::string &name : order)
    for (const Case &c : cases)
      if (c.by.count(name)) {
        v.push_back(name);
        break;
      }
  return v;
}

void printRow(const std::vector<std::string> &cells) {
  std::printf("|");
  for (const std::string &c : cells) std::printf(" %s |", c.c_str());
  std::printf("\n");
}

void printRule(std::size_t n) {
  std::printf("|");
  for (std::size_t k = 0; k < n; ++k) std::printf("---|");
  std::printf("\n");
}

void printReport(const Results &res) {
  const Meta &m = res.meta;
  auto get = [&](const std::string &k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
  };
  const std::string threads = get("threads");
  const std::string threadedName =
      std::string("default paths, ") + (threads.empty() ? "?" : threads) + " threads";
  // Column titles by variant; the threaded build's default path on all cores.
  auto title = [&](const std::string &v) {
    if (v == "threads") return threadedName;
    if (v == "reference@threads") return std::string("reference, threaded run");
    if (v == "baseline") return std::string("baseline, 1 thread");
    if (v == "baseline-threads") return "baseline, " + (threads.empty() ? "?" : threads) + " threads";
    return v;
  };
  const std::vector<std::string> order = {"reference", "scalar", "sse2", "avx2", "avx512",
                                          "neon", "reference@threads", "threads"};
  // Paths whose time / baseline the dense table shows.
  const std::vector<std::string> against = {"avx2", "avx512", "neon"};

  std::printf("Kernels: medians, one thread unless marked; in parentheses the speed-up over the "
              "reference timed in the same process (reference time / time; the threaded "
              "build's reference against the default build's).\n\n");
  if (!get("default-path").empty()) std::printf("Default paths: %s.\n\n", get("default-path").c_str());
  std::vector<Case> tr = casesOf(res, "transforms");
  if (!tr.empty()) {
    std::printf("Transform kernels, %s:\n\n", get("transforms").c_str());
    std::vector<std::string> cols = variantsPresent(tr, order);
    std::vector<std::string> head = {"kernel", "case"};
    for (const std::string &v : cols) head.push_back(title(v));
    printRow(head);
    printRule(head.size());
    for (const Case &c : tr) {
      std::vector<std::string> row = {c.kernel, c.label};
      for (const std::string &v : cols) row.push_back(cell(c, v));
      printRow(row);
    }
    std::printf("\n");
  }
  std::vector<Case> de = casesOf(res, "dense");
  if (!de.empty()) {
    std::printf("Dense kernels.  Baseline: OpenBLAS cblas_dgemm (TruncatedProduct), P.*w and two "
                "dgemm (PairedProducts), a loop storing the same m*L doubles (LegendreTable); "
                "the last columns are time / baseline time at the same thread count:\n\n");
    if (get("dgemm").empty())
      std::printf("(built without OpenBLAS: no dgemm baseline; install libopenblas-dev)\n\n");
    std::vector<std::string> cols = variantsPresent(de, order);
    std::vector<std::string> base = variantsPresent(de, {"baseline", "baseline-threads"});
    std::vector<std::string> head = {"kernel", "case"};
    for (const std::string &v : cols) head.push_back(title(v));
    for (const std::string &v : base) head.push_back(title(v));
    std::vector<std::string> fastRatios;
    if (std::count(base.begin(), base.end(), "baseline"))
      for (const std::string &v : against)
        if (std::count(cols.begin(), cols.end(), v)) fastRatios.push_back(v);
    const bool threadRatio = std::count(cols.begin(), cols.end(), "threads") &&
                             std::count(base.begin(), base.end(), "baseline-threads");
    for (const std::string &v : fastRatios) head.push_back(v + " / baseline");
    if (threadRatio) head.push_back(threadedName + " / baseline");
    printRow(head);
    printRule(head.size());
    for (const Case &c : de) {
      std::vector<std::string> row = {c.kernel, c.label};
      for (const std::string &v : cols) row.push_back(cell(c, v));
      for (const std::string &v : base) row.push_back(cell(c, v).substr(0, cell(c, v).find(" (")));
      for (const std::string &v : fastRatios) row.push_back(ratio(c, v, "baseline"));
      if (threadRatio) row.push_back(ratio(c, "threads", "baseline-threads"));
      printRow(row);
    }
    std::printf("\n");
  }
}

// The default path of every family, e.g. "spread avx2, interp avx2, dense avx512".
std::string defaultPaths() {
  using gg::simd::Family;
  return std::string("spread ") + gg::simd::name(gg::simd::active(Family::spread)) + ", interp " +
         gg::simd::name(gg::simd::active(Family::interp)) + ", dense " +
         gg::simd::name(gg::simd::active(Family::dense));
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_kernels [--quick] [--threads N] [--skip-reference] [--tsv FILE]\n"
               "       bench_kernels --report FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  const unsigned hw = std::thread::hardware_concurrency();
  o.threads = hw > 0 ? static_cast<int>(hw) : 1;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--quick") {
      o.quick = true;
    } else if (arg == "--skip-reference") {
      o.skipReference = true;
    } else if (arg == "--threads" && a + 1 < argc) {
      o.threads = std::max(1, std::atoi(argv[++a]));
    } else if (arg == "--tsv" && a + 1 < argc) {
      o.tsv = argv[++a];
    } else if (arg == "--report") {
      while (a + 1 < argc) o.report.push_back(argv[++a]);
      if (o.report.empty()) return usage();
    } else {
      return usage();
    }
  }

  Results res;
  if (!o.report.empty()) {
    for (const std::string &f : o.report)
      if (!readTsv(f, res)) {
        std::fprintf(stderr, "bench_kernels: cannot read %s\n", f.c_str());
        return 1;
      }
    printReport(res);
    return 0;
  }

  res.meta["build"] = threadedBuild() ? "threads" : "default";
  res.meta["default-path"] = defaultPaths();
  if (threadedBuild()) res.meta["threads"] = std::to_string(o.threads);
  // Without threads, the baselines run on one thread too.
#if defined(GAUSSGRID_BENCH_OPENBLAS)
  openblas_set_num_threads(1);
#endif
  gg::threads::setCount(1);
  benchTransforms(res, o);
  benchDense(res, o);
  printReport(res);
  if (!o.tsv.empty() && !writeTsv(res, o.tsv)) {
    std::fprintf(stderr, "bench_kernels: cannot write %s\n", o.tsv.c_str());
    return 1;
  }
  return 0;
}
