// Every entry called many times through the stand-in host, including calls
// that end in an error (before and after the entry has allocated) and calls
// on a host that misbehaves: every host function the entry calls failing or
// returning the wrong thing in every way the stand-in models, and every
// array creation or host allocation of the call failing in turn.  After
// each call exactly its outputs are alive (host arrays and host blocks; an
// error the entry raises itself must have released everything, so the host
// reclaims nothing), and over many calls the heap in use does not grow.
// Under the address sanitizer the heap figure is the sanitizer's own count
// and LeakSanitizer checks the whole program at exit as well.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "direct_sums.h"

// Present when the program runs with a sanitizer's allocator (which leaves
// glibc's own statistics at zero).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace ggtest;

namespace {

std::size_t heapInUse() {
  if (__sanitizer_get_current_allocated_bytes != nullptr)
    return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Pseudo-random values in [-1, 1), the same on every call.
std::vector<double> noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double &x : v) x = u(rng);
  return v;
}

mxArray *ofClass(mxClassID cls, double value) {
  mxArray *a = standin::createArray(cls, 1, 1);
  standin::values(a)[0] = value;
  return a;
}

using Inputs = std::function<std::vector<mxArray *>()>;

// Adjoint arguments: K points over 1.5 periods of an N1 x N2 grid.
Inputs adjointArgs(std::size_t K, double N1, double N2, std::optional<double> tol = {},
                   bool real = false) {
  return [=] {
    std::vector<mxArray *> v = {
        matrix(K, 1, noise(K, 1)), matrix(K, 1, noise(K, 2)),
        matrix(K, 1, noise(K, 3), real ? std::vector<double>{} : noise(K, 4)), scalar(N1),
        scalar(N2)};
    for (std::size_t k = 0; k < K; ++k) {
      mxGetPr(v[0])[k] *= 0.75 * N1;
      mxGetPr(v[1])[k] *= 0.75 * N2;
    }
    if (tol) v.push_back(scalar(*tol));
    return v;
  };
}

// Forward arguments: K points, an N2 x N1 data array.
Inputs forwardArgs(std::size_t K, std::size_t N1, std::size_t N2, std::optional<double> tol = {},
                   bool real = false) {
  return [=] {
    std::vector<mxArray *> v = {matrix(1, K, noise(K, 5)), matrix(K, 1, noise(K, 6)),
                                matrix(N2, N1, noise(N1 * N2, 7),
                                       real ? std::vector<double>{} : noise(N1 * N2, 8))};
    for (std::size_t k = 0; k < K; ++k) {
      mxGetPr(v[0])[k] *= 0.75 * static_cast<double>(N1);
      mxGetPr(v[1])[k] *= 0.75 * static_cast<double>(N2);
    }
    if (tol) v.push_back(scalar(*tol));
    return v;
  };
}

// Replaces argument `slot` of an argument list.
Inputs with(Inputs base, std::size_t slot, std::function<mxArray *()> make) {
  return [=] {
    std::vector<mxArray *> v = base();
    mxDestroyArray(v[slot]);
    v[slot] = make();
    return v;
  };
}

Inputs first(Inputs base, std::size_t count) {
  return [=] {
    std::vector<mxArray *> v = base();
    while (v.size() > count) {
      mxDestroyArray(v.back());
      v.pop_back();
    }
    return v;
  };
}

Inputs pairedArgs(std::size_t mA, std::size_t mB, std::size_t mP, double L) {
  const std::size_t cols = L > 0 && L < 1000 ? static_cast<std::size_t>(L) : 2;
  return [=] {
    return std::vector<mxArray *>{matrix(mA, mP, noise(mA * mP, 9)),
                                  matrix(mB, mP + 1, noise(mB * (mP + 1), 10)),
                                  matrix(mP, cols, noise(mP * cols, 11)), scalar(L),
                                  matrix(1, cols, noise(cols, 12)),
                                  matrix(cols, 1, noise(cols, 13), noise(cols, 14))};
  };
}

Inputs legendreArgs(std::size_t m, double L) {
  return [=] { return std::vector<mxArray *>{matrix(m, 1, noise(m, 15)), scalar(L)}; };
}

Inputs truncatedArgs(std::size_t mA, std::size_t mB, double L) {
  const std::size_t cols = L > 0 && L < 1000 ? static_cast<std::size_t>(L) : 2;
  return [=] {
    return std::vector<mxArray *>{matrix(mA, mB, noise(mA * mB, 16)),
                                  matrix(mB, cols + 2, noise(mB * (cols + 2), 17)), scalar(L)};
  };
}

struct Case {
  std::string what;
  EntryFn entry;
  Inputs inputs;
  int nlhs;
  bool fails;
  standin::Behaviour host = {};
  std::vector<std::string> says = {};  // parts of the error message
};

standin::Behaviour faultySort(const char *fault) {
  standin::Behaviour b;
  b.sortFault = fault;
  return b;
}

standin::Behaviour realNarrowing() {
  standin::Behaviour b;
  b.dropZeroImaginary = true;
  return b;
}

const double kNaN = std::nan("");

const std::vector<Case> &cases() {
  static const std::vector<Case> table = {
      {"adjoint default tol", gg_entry_nufft2_adjoint, adjointArgs(40, 16, 12), 1, false},
      {"adjoint single path, real data, host narrows", gg_entry_nufft2_adjoint,
       adjointArgs(40, 16, 12, 1e-5, true), 1, false, realNarrowing()},
      {"adjoint no points", gg_entry_nufft2_adjoint, adjointArgs(0, 8, 6), 1, false},
      {"adjoint grid narrower than the window", gg_entry_nufft2_adjoint, adjointArgs(20, 3, 2), 1,
       false},
      {"adjoint four arguments", gg_entry_nufft2_adjoint, first(adjointArgs(5, 8, 6), 4), 1, true},
      {"adjoint sizes differ", gg_entry_nufft2_adjoint,
       with(adjointArgs(5, 8, 6), 2, [] { return matrix(4, 1, noise(4, 1)); }), 1, true},
      {"adjoint NaN position", gg_entry_nufft2_adjoint,
       with(adjointArgs(3, 8, 6), 1, [] { return matrix(3, 1, {0.5, kNaN, 1.0}); }), 1, true},
      {"adjoint tol 10", gg_entry_nufft2_adjoint, adjointArgs(5, 8, 6, 10.0), 1, true},
      {"adjoint int32 xi1", gg_entry_nufft2_adjoint,
       with(adjointArgs(1, 8, 6), 0, [] { return ofClass(mxINT32_CLASS, 0.5); }), 1, true},
      {"adjoint two outputs", gg_entry_nufft2_adjoint, adjointArgs(5, 8, 6), 2, true},
      {"adjoint N1 cell", gg_entry_nufft2_adjoint,
       with(adjointArgs(1, 8, 6), 3, [] { return standin::createArray(mxCELL_CLASS, 1, 1); }), 1,
       true},

      {"forward default tol", gg_entry_nufft2_forward, forwardArgs(40, 8, 8), 1, false},
      {"forward single path, real data, host narrows", gg_entry_nufft2_forward,
       forwardArgs(40, 12, 6, 1e-7, true), 1, false, realNarrowing()},
      {"forward no points, empty data", gg_entry_nufft2_forward, forwardArgs(0, 0, 0), 1, false},
      {"forward data smaller than the window", gg_entry_nufft2_forward, forwardArgs(20, 2, 3), 1,
       false},
      {"forward sort repeats a position", gg_entry_nufft2_forward_parts, forwardArgs(10, 8, 8), 1, true,
       faultySort("duplicate")},
      {"forward sort position out of range", gg_entry_nufft2_forward_parts, forwardArgs(10, 8, 8), 1,
       true, faultySort("range")},
      {"forward sort order too short", gg_entry_nufft2_forward_parts, forwardArgs(10, 8, 8), 1, true,
       faultySort("short")},
      {"forward sort fractional position", gg_entry_nufft2_forward_parts, forwardArgs(10, 8, 8), 1, true,
       faultySort("fraction")},
      {"forward empty data with points", gg_entry_nufft2_forward, forwardArgs(4, 0, 3), 1, true},
      {"forward two arguments", gg_entry_nufft2_forward, first(forwardArgs(4, 8, 8), 2), 1, true},
      {"forward tol NaN", gg_entry_nufft2_forward, forwardArgs(4, 8, 8, kNaN), 1, true},
      {"adjoint, road parts", gg_entry_nufft2_adjoint_parts, adjointArgs(40, 16, 12), 1, false},
      {"adjoint, road fft", gg_entry_nufft2_adjoint_fft, adjointArgs(40, 16, 12), 1, false},
      {"forward, road parts", gg_entry_nufft2_forward_parts, forwardArgs(40, 8, 8), 1, false},
      {"forward, road fft", gg_entry_nufft2_forward_fft, forwardArgs(40, 8, 8), 1, false},

      {"paired two outputs", gg_entry_paired_products, pairedArgs(7, 5, 4, 5), 2, false},
      {"paired one output", gg_entry_paired_products, pairedArgs(7, 5, 4, 4), 1, false},
      {"paired no columns", gg_entry_paired_products, pairedArgs(7, 5, 4, -3), 2, false},
      {"paired five arguments", gg_entry_paired_products, first(pairedArgs(3, 3, 3, 2), 5), 2,
       true},
      {"paired A cell", gg_entry_paired_products,
       with(pairedArgs(3, 3, 3, 2), 0, [] { return standin::createArray(mxCELL_CLASS, 3, 3); }), 2,
       true},
      {"paired P too few columns", gg_entry_paired_products,
       with(pairedArgs(3, 3, 3, 2), 2, [] { return matrix(3, 1, noise(3, 1)); }), 2, true},
      {"paired w too short", gg_entry_paired_products,
       with(pairedArgs(3, 3, 3, 2), 4, [] { return scalar(1); }), 2, true},
      {"paired L NaN", gg_entry_paired_products,
       with(pairedArgs(3, 3, 3, 2), 3, [] { return scalar(kNaN); }), 2, true},

      {"legendre table", gg_entry_legendre_table, legendreArgs(30, 12), 1, false},
      {"legendre no columns", gg_entry_legendre_table, legendreArgs(30, 0.7), 1, false},
      {"legendre one argument", gg_entry_legendre_table, first(legendreArgs(3, 2), 1), 1, true},
      {"legendre x char", gg_entry_legendre_table,
       with(legendreArgs(3, 2), 0, [] { return ofClass(mxCHAR_CLASS, 65); }), 1, true},
      {"legendre L infinite", gg_entry_legendre_table, legendreArgs(3, INFINITY), 1, true},

      {"truncated product", gg_entry_truncated_product, truncatedArgs(9, 6, 4), 1, false},
      {"truncated no columns", gg_entry_truncated_product, truncatedArgs(9, 6, -1), 1, false},
      {"truncated A too few columns", gg_entry_truncated_product,
       with(truncatedArgs(4, 6, 2), 0, [] { return matrix(4, 5, noise(20, 1)); }), 1, true},
      {"truncated L beyond 32 bits", gg_entry_truncated_product, truncatedArgs(4, 6, 1e10), 1,
       true},
      {"truncated two arguments", gg_entry_truncated_product, first(truncatedArgs(4, 6, 2), 2), 1,
       true},
  };
  return table;
}

// One call; returns a description of what went wrong, or nothing.
std::optional<std::string> callOnce(const Case &c) {
  const long live = standin::liveArrays();
  const long blocks = standin::liveBlocks();
  standin::behaviour() = c.host;
  Result r = run(c.entry, c.inputs(), c.nlhs);
  standin::behaviour() = standin::Behaviour{};
  const standin::CallRecord record = standin::lastCall();
  std::optional<std::string> problem;
  if (r.error.has_value() != c.fails)
    problem = r.error ? "unexpected error: " + *r.error : std::string("expected an error");
  else if (const auto missing = !r.error ? c.says.end()
                                          : std::find_if(c.says.begin(), c.says.end(), [&](const auto &part) {
                                              return r.error->find(part) == std::string::npos;
                                            });
           r.error && missing != c.says.end())
    problem = "error \"" + *r.error + "\" does not say \"" + *missing + "\"";
  else if (r.error && !record.hostRaised && record.reclaimedArrays + record.reclaimedBlocks > 0)
    problem = "the entry raised its error holding " + std::to_string(record.reclaimedArrays) +
              " arrays and " + std::to_string(record.reclaimedBlocks) + " host blocks";
  else if (standin::liveArrays() != live + static_cast<long>(r.outputs.size()))
    problem = "arrays alive besides the outputs: " +
              std::to_string(standin::liveArrays() - live - static_cast<long>(r.outputs.size()));
  else if (standin::liveBlocks() != blocks)
    problem = "host blocks left alive: " + std::to_string(standin::liveBlocks() - blocks);
  r.destroy();
  if (!problem && standin::liveArrays() != live) problem = std::string("outputs not released");
  return problem;
}

class Leaks : public ::testing::TestWithParam<Case> {};

// Runs `calls` calls of the case on a thread of their own and returns the
// growth of the heap in use.  What the allocator caches for a thread goes
// back to the heap when the thread ends, and the transforms library's
// planner caches are emptied before each measurement, so what remains in
// use afterwards is what the calls did not release.
long long heapGrowth(const Case &c, int calls, int &problems, std::string &firstProblem) {
  fftw_cleanup();
  const std::size_t before = heapInUse();
  std::thread worker([&] {
    for (int i = 0; i < calls; ++i)
      if (const std::optional<std::string> problem = callOnce(c); problem && problems++ == 0)
        firstProblem = *problem;
  });
  worker.join();
  fftw_cleanup();
  return static_cast<long long>(heapInUse()) - static_cast<long long>(before);
}

// Many calls of the case leave arrays, host blocks and heap as they were.
void expectFlat(const Case &c) {
  int problems = 0;
  std::string firstProblem;
  // Warm-up: first-time allocations of the host's transforms and of the
  // test's own statics are not a leak.
  heapGrowth(c, 50, problems, firstProblem);
  ASSERT_EQ(problems, 0) << c.what << ": " << firstProblem;
  const long live = standin::liveArrays();
  constexpr int kCalls = 300;
  const long long growth = heapGrowth(c, kCalls, problems, firstProblem);
  EXPECT_EQ(problems, 0) << c.what << ": " << firstProblem;
  EXPECT_EQ(standin::liveArrays(), live) << c.what;
  // The allocator's own bookkeeping moves by a kilobyte or two, however
  // many calls run; a leak of one heap block per call (32 bytes or more)
  // adds 9600 bytes or more over 300 calls.
  EXPECT_LE(growth, 4096) << c.what << ": heap grew by " << growth << " bytes over " << kCalls
                          << " calls";
}

TEST_P(Leaks, RepeatedCallsKeepArraysAndHeapFlat) { expectFlat(GetParam()); }

// ---- a host that misbehaves ----

// A valid call of an entry and the host functions it calls, in order
// (name, occurrence within the call).
struct Faultable {
  const char *what;
  EntryFn entry;
  Inputs inputs;
  int nlhs;
  std::vector<std::pair<const char *, int>> hostCalls;
  bool noPoints = false;  // then [] is a valid order vector
};

const std::vector<Faultable> &faultables() {
  // The host calls of each road (host/road.h).
  static const std::vector<std::pair<const char *, int>> adjointCalls = {
      {"fftshift", 1}, {"ifft2", 1}, {"fftshift", 2}};
  static const std::vector<std::pair<const char *, int>> forwardCalls = {
      {"sort", 1}, {"fftshift", 1}, {"fft2", 1}, {"fftshift", 2}};
  static const std::vector<std::pair<const char *, int>> adjointFftCalls = {{"ifft2", 1}};
  static const std::vector<std::pair<const char *, int>> forwardFftCalls = {{"fft2", 1}};
  static const std::vector<Faultable> table = {
      {"adjoint", gg_entry_nufft2_adjoint_parts, adjointArgs(40, 16, 12), 1, adjointCalls},
      {"adjoint single path", gg_entry_nufft2_adjoint_parts, adjointArgs(40, 16, 12, 1e-5), 1,
       adjointCalls},
      {"adjoint no points", gg_entry_nufft2_adjoint_parts, adjointArgs(0, 8, 6), 1, adjointCalls,
       true},
      {"forward", gg_entry_nufft2_forward_parts, forwardArgs(40, 8, 8), 1, forwardCalls},
      {"forward single path", gg_entry_nufft2_forward_parts, forwardArgs(40, 12, 6, 1e-7, true), 1,
       forwardCalls},
      {"forward no points", gg_entry_nufft2_forward_parts, forwardArgs(0, 4, 2), 1, forwardCalls,
       true},
      {"adjoint fft road", gg_entry_nufft2_adjoint_fft, adjointArgs(40, 16, 12), 1,
       adjointFftCalls},
      {"adjoint fft road single path", gg_entry_nufft2_adjoint_fft, adjointArgs(40, 16, 12, 1e-5),
       1, adjointFftCalls},
      {"adjoint fft road no points", gg_entry_nufft2_adjoint_fft, adjointArgs(0, 8, 6), 1,
       adjointFftCalls, true},
      {"forward fft road", gg_entry_nufft2_forward_fft, forwardArgs(40, 8, 8), 1, forwardFftCalls},
      {"forward fft road single path", gg_entry_nufft2_forward_fft,
       forwardArgs(40, 12, 6, 1e-7, true), 1, forwardFftCalls},
      {"forward fft road no points", gg_entry_nufft2_forward_fft, forwardArgs(0, 4, 2), 1,
       forwardFftCalls, true},
      {"paired two outputs", gg_entry_paired_products, pairedArgs(7, 5, 4, 5), 2, {}},
      {"legendre", gg_entry_legendre_table, legendreArgs(30, 12), 1, {}},
      {"truncated", gg_entry_truncated_product, truncatedArgs(9, 6, 4), 1, {}},
  };
  return table;
}

using Misdeed = standin::Behaviour::Misdeed;

// Every way the stand-in lets a host function misbehave, with what the
// error must say (the host's own message when the function raises one).
const struct {
  const char *what;
  Misdeed misdeed;
  std::vector<std::size_t> dims;
  const char *message;
} kMisdeeds[] = {
    {"raises an error", Misdeed::Raise, {}, "error raised by the host function"},
    {"returns 2 x 2", Misdeed::Reshape, {2, 2}, "returned a 2 x 2 double array"},
    {"returns 3 x 1 x 2", Misdeed::Reshape, {3, 1, 2}, "returned a 3 x 1 x 2 double array"},
    {"returns single", Misdeed::Single, {}, "single array"},
    {"returns []", Misdeed::Empty, {}, "returned a 0 x 0 double array"},
    {"returns a failure status", Misdeed::Status, {}, "failed (status 1)"},
    {"returns nothing", Misdeed::Nothing, {}, "returned nothing"},
};

class HostFaults : public ::testing::TestWithParam<Faultable> {};

TEST_P(HostFaults, EveryMisbehavingHostFunctionEndsTheCallCleanly) {
  const Faultable &f = GetParam();
  for (const auto &[function, occurrence] : f.hostCalls)
    for (const auto &m : kMisdeeds) {
      const bool harmless =
          f.noPoints && m.misdeed == Misdeed::Empty && std::string(function) == "sort";
      Case c{std::string(f.what) + ": " + function + " #" + std::to_string(occurrence) + " " +
                 m.what,
             f.entry, f.inputs, f.nlhs, !harmless};
      c.host.hostFault = standin::Behaviour::HostFault{function, occurrence, m.misdeed, m.dims};
      c.says = {function, m.message};
      if (m.misdeed != Misdeed::Raise) c.says.push_back(std::string("the host's ") + function);
      expectFlat(c);
    }
}

TEST_P(HostFaults, EveryFailingAllocationEndsTheCallCleanly) {
  const Faultable &f = GetParam();
  Result r = run(f.entry, f.inputs(), f.nlhs);
  ASSERT_FALSE(r.error) << f.what << ": " << *r.error;
  r.destroy();
  const long allocations = standin::lastCall().allocations;
  ASSERT_GT(allocations, 0) << f.what;
  for (long n = 1; n <= allocations; ++n) {
    Case c{std::string(f.what) + ": allocation " + std::to_string(n) + " of " +
               std::to_string(allocations) + " fails",
           f.entry, f.inputs, f.nlhs, true};
    c.host.failAllocation = n;
    c.says = {"out of memory"};
    expectFlat(c);
  }
  // One past the last allocation is never reached.
  Case beyond{std::string(f.what) + ": no allocation fails", f.entry, f.inputs, f.nlhs, false};
  beyond.host.failAllocation = allocations + 1;
  expectFlat(beyond);
}

std::string faultableName(const ::testing::TestParamInfo<Faultable> &info) {
  std::string name;
  for (const char *p = info.param.what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(AllEntries, HostFaults, ::testing::ValuesIn(faultables()),
                         faultableName);

// The checks must be able to see a leak: an entry that keeps a heap block
// and an extra host array on every call is caught by both.
std::vector<void *> keptBlocks;
std::vector<mxArray *> keptArrays;

void leakyEntry(int, mxArray *plhs[], int, const mxArray *[]) {
  keptBlocks.push_back(std::malloc(64));
  keptArrays.push_back(mxCreateDoubleMatrix(1, 1, mxREAL));
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
}

TEST(LeakCheck, SeesALeakingEntry) {
  keptBlocks.reserve(200);
  keptArrays.reserve(200);
  const Case leaky{"leaky", leakyEntry, [] { return std::vector<mxArray *>{}; }, 1, false};
  const std::optional<std::string> problem = callOnce(leaky);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("arrays alive besides the outputs: 1"), std::string::npos) << *problem;
  const std::size_t before = heapInUse();
  for (int i = 0; i < 100; ++i) callOnce(leaky);
  EXPECT_GE(heapInUse(), before + 100 * 64);
  for (void *p : keptBlocks) std::free(p);
  for (mxArray *a : keptArrays) mxDestroyArray(a);
}

// The C heap block an entry holds across a host call that ends the call is
// lost (the host frees only its own); one from mxMalloc is reclaimed.
std::vector<void *> strandedBlocks;

void heldAcrossHostCall(int, mxArray *plhs[], int, const mxArray *[], bool hostBlock) {
  void *p = hostBlock ? mxMalloc(64) : std::malloc(64);
  if (!hostBlock) strandedBlocks.push_back(p);
  mxArray *grid = mxCreateDoubleMatrix(2, 2, mxREAL);
  mxArray *out = nullptr;
  mexCallMATLAB(1, &out, 1, &grid, "fft2");
  if (!hostBlock) strandedBlocks.pop_back();
  hostBlock ? mxFree(p) : std::free(p);
  mxDestroyArray(grid);
  plhs[0] = out;
}

TEST(LeakCheck, SeesAHeapBlockHeldAcrossAFailingHostCall) {
  strandedBlocks.reserve(400);
  standin::Behaviour raising;
  raising.hostFault = standin::Behaviour::HostFault{"fft2", 0, Misdeed::Raise, {}};
  const Inputs none = [] { return std::vector<mxArray *>{}; };
  const Case heap{"C heap", [](int l, mxArray *o[], int r, const mxArray *i[]) {
                    heldAcrossHostCall(l, o, r, i, false);
                  }, none, 1, true, raising};
  const Case host{"host block", [](int l, mxArray *o[], int r, const mxArray *i[]) {
                    heldAcrossHostCall(l, o, r, i, true);
                  }, none, 1, true, raising};
  int problems = 0;
  std::string firstProblem;
  heapGrowth(host, 50, problems, firstProblem);
  EXPECT_LE(heapGrowth(host, 300, problems, firstProblem), 4096);
  EXPECT_EQ(problems, 0) << firstProblem;
  EXPECT_GE(heapGrowth(heap, 300, problems, firstProblem), 300 * 64);
  EXPECT_EQ(strandedBlocks.size(), 300u);
  for (void *p : strandedBlocks) std::free(p);
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) {
  std::string name;
  for (const char c : info.param.what)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(AllEntries, Leaks, ::testing::ValuesIn(cases()), caseName);

}  // namespace
