// Batches through the stand-in host: K x C samples to nufft2_adjoint and
// N2 x N1 x C arrays to nufft2_forward.  Page (column) c of a batch must
// carry exactly the bits of the single call on that page alone, for every
// column count, real and complex data, both precision paths (each column
// choosing its own), and every thread count; the vector path is the one of
// the process (CTest runs this program once per path).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "common/threads.h"
#include "bits.h"
#include "direct_sums.h"

using namespace ggtest;

namespace {

constexpr int N1 = 16, N2 = 12;

std::vector<int> threadCounts() {
#if defined(GAUSSGRID_THREADS)
  return {1, 3};
#else
  return {1};
#endif
}

struct Points {
  std::vector<double> xi1, xi2;
};

// K points over two periods, and the ends of one period.
Points makePoints(int K, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Points p;
  for (int k = 0; k < K; ++k) {
    p.xi1.push_back(u(rng) * N1);
    p.xi2.push_back(u(rng) * N2);
  }
  for (double s : {-0.5, 0.5}) {
    p.xi1.push_back(s * N1);
    p.xi2.push_back(-s * N2);
  }
  return p;
}

// C columns of n values each, column after column; `scales[c]` multiplies
// column c (a column far beyond float range takes the double path).
struct Columns {
  std::vector<double> re, im;  // im empty: real
};

Columns makeColumns(std::size_t n, int C, bool real, const std::vector<double> &scales,
                    unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> v(-1.0, 1.0);
  Columns d;
  for (int c = 0; c < C; ++c)
    for (std::size_t k = 0; k < n; ++k) {
      const double s = c < static_cast<int>(scales.size()) ? scales[c] : 1.0;
      d.re.push_back(s * v(rng));
      if (!real) d.im.push_back(s * v(rng));
    }
  return d;
}

std::vector<double> part(const std::vector<double> &v, std::size_t at, std::size_t n) {
  if (v.empty()) return {};
  return {v.begin() + at, v.begin() + at + n};
}

std::vector<std::uint64_t> planeBits(const mxArray *a, bool imaginary, std::size_t at,
                                     std::size_t n) {
  const double *p = imaginary ? mxGetPi(a) : mxGetPr(a);
  return n > 0 ? ggbits::bitsOf(p + at, n) : std::vector<std::uint64_t>{};
}

std::vector<mxArray *> withTol(std::vector<mxArray *> in, double tol) {
  if (tol > 0) in.push_back(scalar(tol));
  return in;
}

Result adjoint(const Points &p, std::size_t K, int C, const Columns &d, double tol) {
  return run(gg_entry_nufft2_adjoint,
             withTol({matrix(K, 1, p.xi1), matrix(K, 1, p.xi2), matrix(K, C, d.re, d.im),
                      scalar(N1), scalar(N2)},
                     tol));
}

Result forward(const Points &p, std::size_t K, int C, const Columns &f, double tol) {
  return run(gg_entry_nufft2_forward,
             withTol({matrix(K, 1, p.xi1), matrix(K, 1, p.xi2), ndArray({N2, N1, std::size_t(C)},
                      f.re, f.im)},
                     tol));
}

// The batch against one single call per column, plane by plane.
void expectPagesMatch(Result &batch, std::size_t page, int C,
                      const std::function<Result(int)> &single, const std::string &what) {
  ASSERT_FALSE(batch.error) << what << ": " << *batch.error;
  ASSERT_EQ(batch.outputs.size(), 1u);
  ASSERT_EQ(mxGetNumberOfElements(batch.outputs[0]), page * C) << what;
  for (int c = 0; c < C; ++c) {
    Result one = single(c);
    ASSERT_FALSE(one.error) << what << ": " << *one.error;
    for (bool imaginary : {false, true})
      EXPECT_EQ(planeBits(batch.outputs[0], imaginary, c * page, page),
                planeBits(one.outputs[0], imaginary, 0, page))
          << what << ", column " << c << (imaginary ? " imaginary" : " real");
    one.destroy();
  }
  batch.destroy();
}

struct Case {
  const char *what;
  int C;
  bool real;
  double tol;                  // <= 0: default (double path)
  std::vector<double> scales;  // per column
};

// Single path at tol 1e-6 except where a column's scale puts its samples
// beyond float range.
const Case kCases[] = {
    {"C=1 complex double", 1, false, -1, {}},
    {"C=2 real double", 2, true, -1, {}},
    {"C=3 complex single, middle column beyond floats", 3, false, 1e-6, {1.0, 1e70, 1.0}},
    {"C=3 real single", 3, true, 1e-6, {}},
    {"C=8 complex double", 8, false, 1e-9, {}},
    {"C=8 real single, mixed scales", 8, true, 1e-6, {1.0, 1e-3, 1e70, 1.0, 1e3, 1.0, 0.0, 1.0}},
};

TEST(Batches, AdjointPagesAreSingleCalls) {
  const Points p = makePoints(300, 1);
  const std::size_t K = p.xi1.size(), page = std::size_t{N1} * N2;
  for (int n : threadCounts()) {
    gg::threads::setCount(n);
    for (const Case &c : kCases) {
      const Columns d = makeColumns(K, c.C, c.real, c.scales, 7);
      Result batch = adjoint(p, K, c.C, d, c.tol);
      if (!batch.error) {
        ASSERT_EQ(mxGetNumberOfDimensions(batch.outputs[0]), c.C > 1 ? 3u : 2u) << c.what;
        EXPECT_EQ(mxGetDimensions(batch.outputs[0])[0], std::size_t{N2});
        EXPECT_EQ(mxGetDimensions(batch.outputs[0])[1], std::size_t{N1});
      }
      expectPagesMatch(batch, page, c.C, [&](int col) {
        const Columns one{part(d.re, col * K, K), part(d.im, col * K, K)};
        return adjoint(p, K, 1, one, c.tol);
      }, std::string(c.what) + ", threads " + std::to_string(n));
    }
  }
  gg::threads::setCount(0);
}

TEST(Batches, ForwardColumnsAreSingleCalls) {
  const Points p = makePoints(300, 2);
  const std::size_t K = p.xi1.size(), page = std::size_t{N1} * N2;
  for (int n : threadCounts()) {
    gg::threads::setCount(n);
    for (const Case &c : kCases) {
      const Columns f = makeColumns(page, c.C, c.real, c.scales, 8);
      Result batch = forward(p, K, c.C, f, c.tol);
      if (!batch.error) {
        EXPECT_EQ(mxGetM(batch.outputs[0]), K) << c.what;
        EXPECT_EQ(mxGetN(batch.outputs[0]), std::size_t(c.C)) << c.what;
      }
      expectPagesMatch(batch, K, c.C, [&](int col) {
        const Columns one{part(f.re, col * page, page), part(f.im, col * page, page)};
        return forward(p, K, 1, one, c.tol);
      }, std::string(c.what) + ", threads " + std::to_string(n));
    }
  }
  gg::threads::setCount(0);
}

// Shapes at the edges of what counts as one column or a batch, and what is
// refused.
TEST(Batches, ShapesAndErrors) {
  const long live = standin::liveArrays();
  const Points p = makePoints(4, 3);  // K = 6
  const std::size_t K = p.xi1.size();
  const std::vector<double> v(2 * K, 0.5);
  auto adj = [&](mxArray *data) {
    return run(gg_entry_nufft2_adjoint,
               {matrix(K, 1, p.xi1), matrix(1, K, p.xi2), data, scalar(N1), scalar(N2)});
  };
  // A row of K samples is one column, as before.
  Result row = adj(matrix(1, K, part(v, 0, K)));
  ASSERT_FALSE(row.error) << *row.error;
  EXPECT_EQ(mxGetNumberOfDimensions(row.outputs[0]), 2u);
  EXPECT_EQ(mxGetN(row.outputs[0]), std::size_t{N1});
  row.destroy();
  // One point, 1 x 3 samples: three columns of one sample each.
  Result one = run(gg_entry_nufft2_adjoint, {scalar(0.25), scalar(-1.5), matrix(1, 3, {1, 2, 3}),
                                             scalar(N1), scalar(N2)});
  ASSERT_FALSE(one.error) << *one.error;
  EXPECT_EQ(mxGetNumberOfElements(one.outputs[0]), std::size_t{N1} * N2 * 3);
  one.destroy();
  // No points: a 0 x C matrix is C zero pages, no data at all one page.
  for (const auto &shape : {std::pair<std::size_t, std::size_t>{0, 3}, {0, 2}, {0, 1}, {0, 0}}) {
    Result none = run(gg_entry_nufft2_adjoint, {matrix(0, 1, {}), matrix(0, 1, {}),
                                                matrix(shape.first, shape.second, {}), scalar(N1),
                                                scalar(N2)});
    ASSERT_FALSE(none.error) << *none.error;
    const std::size_t pages = shape.second > 1 ? shape.second : 1;
    EXPECT_EQ(mxGetNumberOfDimensions(none.outputs[0]), pages > 1 ? 3u : 2u);
    EXPECT_EQ(mxGetNumberOfElements(none.outputs[0]), std::size_t{N1} * N2 * pages);
    for (std::size_t e = 0; e < mxGetNumberOfElements(none.outputs[0]); ++e)
      EXPECT_EQ(mxGetPr(none.outputs[0])[e], 0.0);
    none.destroy();
  }
  // K x 0 samples: no pages, as the forward transform of no pages gives
  // K x 0.
  Result noPages = adj(matrix(K, 0, {}));
  ASSERT_FALSE(noPages.error) << *noPages.error;
  ASSERT_EQ(mxGetNumberOfDimensions(noPages.outputs[0]), 3u);
  EXPECT_EQ(mxGetDimensions(noPages.outputs[0])[0], std::size_t{N2});
  EXPECT_EQ(mxGetDimensions(noPages.outputs[0])[1], std::size_t{N1});
  EXPECT_EQ(mxGetDimensions(noPages.outputs[0])[2], 0u);
  noPages.destroy();
  Result noColumns = run(gg_entry_nufft2_forward, {matrix(K, 1, p.xi1), matrix(K, 1, p.xi2),
                                                   ndArray({N2, N1, 0}, {})});
  ASSERT_FALSE(noColumns.error) << *noColumns.error;
  EXPECT_EQ(mxGetM(noColumns.outputs[0]), std::size_t{K});
  EXPECT_EQ(mxGetN(noColumns.outputs[0]), 0u);
  noColumns.destroy();
  // Three pages at no points: three all-zero columns of no values.
  Result empty = run(gg_entry_nufft2_forward, {matrix(0, 1, {}), matrix(0, 1, {}),
                                               ndArray({N2, N1, 3}, std::vector<double>(N1 * N2 * 3))});
  ASSERT_FALSE(empty.error) << *empty.error;
  EXPECT_EQ(mxGetM(empty.outputs[0]), 0u);
  EXPECT_EQ(mxGetN(empty.outputs[0]), 3u);
  empty.destroy();

  struct Refused {
    const char *what;
    std::function<Result()> call;
    const char *message;
  } refused[] = {
      {"adjoint K+1 rows", [&] { return adj(matrix(K + 1, 2, std::vector<double>(2 * K + 2))); },
       "Inconsistent size of positions and data: K = 6 points, data 7 x 2"},
      {"adjoint 2K samples as a row", [&] { return adj(matrix(1, 2 * K, v)); },
       "Inconsistent size of positions and data: K = 6 points, data 1 x 12"},
      {"adjoint K x 2 x 2", [&] { return adj(ndArray({K, 2, 2}, std::vector<double>(4 * K))); },
       "data must be a vector of numel(xi1) samples or a numel(xi1) x C matrix of C columns; "
       "it has 3 dimensions"},
      {"forward 4-D", [&] {
         return run(gg_entry_nufft2_forward,
                    {matrix(K, 1, p.xi1), matrix(K, 1, p.xi2),
                     ndArray({N2, N1, 2, 2}, std::vector<double>(std::size_t{N1} * N2 * 4))});
       },
       "data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has 4 "
       "dimensions"},
  };
  for (const Refused &r : refused) {
    Result res = r.call();
    ASSERT_TRUE(res.error) << r.what;
    EXPECT_EQ(*res.error, r.message) << r.what;
    EXPECT_FALSE(standin::lastCall().hostRaised) << r.what;
  }
  EXPECT_EQ(standin::liveArrays(), live);
}

// A host function that fails while a later column is transformed: the
// call ends with that error and leaves nothing behind.
TEST(Batches, HostFaultInALaterColumn) {
  const long live = standin::liveArrays(), blocks = standin::liveBlocks();
  const Points p = makePoints(20, 4);
  const std::size_t K = p.xi1.size(), page = std::size_t{N1} * N2;
  const Columns d = makeColumns(K, 3, false, {}, 9);
  const Columns f = makeColumns(page, 3, false, {}, 10);
  for (const char *fn : {"ifft2", "fft2"}) {
    // The second column's FFT is the function's second call.
    standin::behaviour().hostFault =
        standin::Behaviour::HostFault{fn, 2, standin::Behaviour::Misdeed::Raise, {}};
    Result r = std::string(fn) == "ifft2" ? adjoint(p, K, 3, d, -1) : forward(p, K, 3, f, -1);
    standin::behaviour().hostFault.reset();
    ASSERT_TRUE(r.error) << fn;
    EXPECT_TRUE(r.outputs.empty()) << fn;
    EXPECT_EQ(standin::liveArrays(), live) << fn;
    EXPECT_EQ(standin::liveBlocks(), blocks) << fn;
  }
}

}  // namespace
