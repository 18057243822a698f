// The two host roads of the transforms (host/road.h) give the same bits:
// every case of a table through the parts road and the fft road, compared
// element by element, on every thread count; each road makes exactly its
// own host calls, also when the host returns a real array for a complex one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/simd.h"
#include "common/threads.h"
#include "common/warm.h"
#include "direct_sums.h"

using namespace ggtest;

namespace {

struct RoadCase {
  const char *what;
  bool forward;
  std::size_t K;
  std::size_t N1, N2;
  double tol;     // < 0: default
  bool realData;
  double spread;  // coordinates in [-spread, spread) periods
};

const RoadCase kCases[] = {
    {"adjoint default tol", false, 300, 16, 12, -1, false, 0.5},
    {"adjoint several periods, real data", false, 300, 10, 14, -1, true, 3.0},
    {"adjoint single path", false, 300, 12, 16, 1e-5, false, 0.5},
    {"adjoint odd sizes", false, 200, 9, 7, 1e-9, false, 1.0},
    {"adjoint grid narrower than the window", false, 50, 3, 5, -1, false, 0.5},
    {"adjoint no points", false, 0, 8, 6, -1, false, 0.5},
    {"adjoint many points, wide grid", false, 20000, 64, 48, 1e-7, false, 0.5},
    {"forward default tol", true, 300, 16, 12, -1, false, 0.5},
    {"forward several periods, real data", true, 300, 10, 14, -1, true, 3.0},
    {"forward single path", true, 300, 12, 16, 1e-5, false, 0.5},
    {"forward odd sizes", true, 200, 9, 7, 1e-9, false, 1.0},
    {"forward data smaller than the window", true, 50, 3, 5, -1, false, 0.5},
    {"forward no points", true, 0, 8, 6, -1, false, 0.5},
    {"forward many points, wide grid", true, 20000, 64, 48, 1e-7, false, 0.5},
};

std::vector<double> uniform(std::size_t n, double lo, double hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<double> v(n);
  for (double &x : v) x = u(rng);
  return v;
}

std::vector<mxArray *> inputsOf(const RoadCase &c) {
  // Points repeat one another now and then, so that the processing order
  // has ties to break.
  std::vector<double> x1 = uniform(c.K, -c.spread * c.N1, c.spread * c.N1, 1);
  std::vector<double> x2 = uniform(c.K, -c.spread * c.N2, c.spread * c.N2, 2);
  for (std::size_t k = 7; k < c.K; k += 11) {
    x1[k] = x1[k - 7];
    x2[k] = x2[k - 7];
  }
  const std::size_t n = c.forward ? c.N1 * c.N2 : c.K;
  std::vector<double> re = uniform(n, -1, 1, 3);
  std::vector<double> im = c.realData ? std::vector<double>{} : uniform(n, -1, 1, 4);
  std::vector<mxArray *> v = {matrix(1, c.K, x1), matrix(c.K, 1, x2)};
  if (c.forward) {
    v.push_back(matrix(c.N2, c.N1, re, im));
  } else {
    v.push_back(matrix(c.K, 1, re, im));
    v.push_back(scalar(static_cast<double>(c.N1)));
    v.push_back(scalar(static_cast<double>(c.N2)));
  }
  if (c.tol >= 0) v.push_back(scalar(c.tol));
  return v;
}

struct Outcome {
  std::vector<double> re, im;
  std::string hostCalls;
};

Outcome callOn(EntryFn entry, const RoadCase &c) {
  Result r = run(entry, inputsOf(c));
  Outcome o;
  o.hostCalls = standin::lastCall().hostCalls;
  EXPECT_FALSE(r.error) << c.what << ": " << *r.error;
  if (r.error || r.outputs.size() != 1) return o;
  const mxArray *a = r.outputs[0];
  const std::size_t n = mxGetNumberOfElements(a);
  o.re.assign(mxGetPr(a), mxGetPr(a) + n);
  if (mxGetPi(a) != nullptr) o.im.assign(mxGetPi(a), mxGetPi(a) + n);
  r.destroy();
  return o;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(Roads, SameBitsOnBothRoadsForEveryCaseAndThreadCount) {
  for (bool narrows : {false, true})
    for (int threads : {1, 3, 8}) {
      gg::threads::setCount(threads);
      standin::behaviour() = standin::Behaviour{};
      standin::behaviour().dropZeroImaginary = narrows;
      for (const RoadCase &c : kCases) {
        const std::string what = std::string(c.what) + ", " + std::to_string(threads) +
                                 " threads" + (narrows ? ", host narrows" : "");
        const long live = standin::liveArrays(), blocks = standin::liveBlocks();
        const Outcome parts = callOn(c.forward ? gg_entry_nufft2_forward_parts
                                               : gg_entry_nufft2_adjoint_parts, c);
        const Outcome fft = callOn(c.forward ? gg_entry_nufft2_forward_fft
                                             : gg_entry_nufft2_adjoint_fft, c);
        EXPECT_EQ(parts.re.size(), c.forward ? c.K : c.N1 * c.N2) << what;
        EXPECT_TRUE(sameBits(parts.re, fft.re)) << what << ": real parts differ";
        EXPECT_TRUE(sameBits(parts.im, fft.im)) << what << ": imaginary parts differ";
        EXPECT_EQ(parts.hostCalls, c.forward ? "sort fftshift fft2 fftshift"
                                             : "fftshift ifft2 fftshift") << what;
        EXPECT_EQ(fft.hostCalls, c.forward ? "fft2" : "ifft2") << what;
        EXPECT_EQ(standin::liveArrays(), live) << what;
        EXPECT_EQ(standin::liveBlocks(), blocks) << what;
      }
    }
  gg::threads::setCount(0);
  standin::behaviour() = standin::Behaviour{};
}

// A permutation of the points permutes the values of the fft road's forward
// transform in the same way, bit for bit, although its own order of the
// points changes.
TEST(Roads, FftRoadForwardValuesFollowTheirPoints) {
  const RoadCase c = kCases[7];
  std::vector<mxArray *> in = inputsOf(c);
  std::vector<std::size_t> perm(c.K);
  for (std::size_t k = 0; k < c.K; ++k) perm[k] = (k * 37 + 11) % c.K;
  std::vector<double> x1(c.K), x2(c.K);
  for (std::size_t k = 0; k < c.K; ++k) {
    x1[k] = mxGetPr(in[0])[perm[k]];
    x2[k] = mxGetPr(in[1])[perm[k]];
  }
  const Outcome straight = callOn(gg_entry_nufft2_forward_fft, c);
  mxDestroyArray(in[0]);
  mxDestroyArray(in[1]);
  in[0] = matrix(c.K, 1, x1);
  in[1] = matrix(c.K, 1, x2);
  Result r = run(gg_entry_nufft2_forward_fft, in);
  ASSERT_FALSE(r.error) << *r.error;
  const mxArray *a = r.outputs[0];
  for (std::size_t k = 0; k < c.K; ++k) {
    EXPECT_EQ(std::memcmp(&mxGetPr(a)[k], &straight.re[perm[k]], sizeof(double)), 0) << k;
    EXPECT_EQ(std::memcmp(&mxGetPi(a)[k], &straight.im[perm[k]], sizeof(double)), 0) << k;
  }
  r.destroy();
}

// The kernels' scratch stays warm between calls: the same call again keeps
// what it holds and gives the same bits; a smaller call does not hold more
// than twice what it needs; unloading the modules frees it all.
TEST(Roads, WarmScratchIsReusedAndFreedAtUnload) {
  for (const RoadCase &c : {kCases[6], kCases[13]}) {
    standin::unloadModules();
    ASSERT_EQ(gg::warm::heldBytes(), 0u);
    EntryFn entry = c.forward ? gg_entry_nufft2_forward_fft : gg_entry_nufft2_adjoint_fft;
    const Outcome first = callOn(entry, c);
    const std::size_t held = gg::warm::heldBytes();
    EXPECT_GT(held, 0u) << c.what;
    const Outcome again = callOn(entry, c);
    EXPECT_EQ(gg::warm::heldBytes(), held) << c.what;
    EXPECT_TRUE(sameBits(first.re, again.re) && sameBits(first.im, again.im)) << c.what;
    // A call on a grid a quarter the size with a quarter of the points
    // needs less than half of each block: it replaces them.
    RoadCase small = c;
    small.N1 /= 2;
    small.N2 /= 2;
    small.K /= 4;
    callOn(entry, small);
    EXPECT_LT(gg::warm::heldBytes(), held) << c.what;
    standin::unloadModules();
    EXPECT_EQ(gg::warm::heldBytes(), 0u) << c.what;
    const Outcome cold = callOn(entry, c);
    EXPECT_TRUE(sameBits(first.re, cold.re) && sameBits(first.im, cold.im)) << c.what;
  }
  standin::unloadModules();
}

// Sets GAUSSGRID_KEEP_MB for the following calls; null removes it.
void setKeepLimit(const char *mib) {
#if defined(_WIN32)
  _putenv_s("GAUSSGRID_KEEP_MB", mib ? mib : "");
#else
  if (mib)
    setenv("GAUSSGRID_KEEP_MB", mib, 1);
  else
    unsetenv("GAUSSGRID_KEEP_MB");
#endif
}

// What stays between calls is capped (GAUSSGRID_KEEP_MB, in MiB, read at
// the end of each call): under a cap below a call's blocks, the call frees
// what would exceed it and keeps the rest; a cap of 0 keeps nothing.  The
// bits do not depend on it.
TEST(Roads, WarmScratchStaysWithinTheCap) {
  const RoadCase &c = kCases[13];
  EntryFn entry = c.forward ? gg_entry_nufft2_forward_fft : gg_entry_nufft2_adjoint_fft;
  standin::unloadModules();
  EXPECT_EQ(gg::warm::keepLimit(), gg::warm::kDefaultKeepLimit);
  const Outcome free = callOn(entry, c);
  const std::size_t held = gg::warm::heldBytes();
  ASSERT_GT(held, 0u);
  const double halfMiB = static_cast<double>(held) / 2 / 1048576.0;
  for (const std::string &cap : {std::to_string(halfMiB), std::string("0")}) {
    standin::unloadModules();
    setKeepLimit(cap.c_str());
    const std::size_t limit = gg::warm::keepLimit();
    const Outcome capped = callOn(entry, c);
    EXPECT_LE(gg::warm::heldBytes(), limit) << cap;
    EXPECT_TRUE(sameBits(free.re, capped.re) && sameBits(free.im, capped.im)) << cap;
    const Outcome again = callOn(entry, c);
    EXPECT_LE(gg::warm::heldBytes(), limit) << cap;
    EXPECT_TRUE(sameBits(free.re, again.re) && sameBits(free.im, again.im)) << cap;
    if (cap == "0") {
      EXPECT_EQ(gg::warm::heldBytes(), 0u);
    }
  }
  // A value that is not a number of MiB leaves the default.
  setKeepLimit("lots");
  EXPECT_EQ(gg::warm::keepLimit(), gg::warm::kDefaultKeepLimit);
  setKeepLimit(nullptr);
  standin::unloadModules();
}

// The dense products keep their packing panels warm the same way.
TEST(WarmScratch, DenseProductsKeepTheirPanelsUntilUnload) {
  standin::unloadModules();
  ASSERT_EQ(gg::warm::heldBytes(), 0u);
  const std::size_t n = 300;
  auto product = [&] {
    Result r = run(gg_entry_truncated_product,
                   {matrix(n, n, uniform(n * n, -1, 1, 8)), matrix(n, n, uniform(n * n, -1, 1, 9)),
                    scalar(static_cast<double>(n))});
    EXPECT_FALSE(r.error) << *r.error;
    std::vector<double> c;
    if (!r.error) c.assign(mxGetPr(r.outputs[0]), mxGetPr(r.outputs[0]) + n * n);
    r.destroy();
    return c;
  };
  const std::vector<double> first = product();
  const std::size_t held = gg::warm::heldBytes();
  // The reference kernels (the scalar path, and every path where no vector
  // unit of the architecture is compiled) pack nothing.
#if defined(__x86_64__) || defined(_M_X64)
  if (gg::simd::active(gg::simd::Family::dense) != gg::simd::Path::scalar) {
    EXPECT_GT(held, 0u);
  }
#endif
  EXPECT_TRUE(sameBits(product(), first));
  EXPECT_EQ(gg::warm::heldBytes(), held);
  standin::unloadModules();
  EXPECT_EQ(gg::warm::heldBytes(), 0u);
}

}  // namespace
