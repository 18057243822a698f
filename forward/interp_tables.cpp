// The driver of the vector interpolation paths: padded grid, kernel table,
// per-point factors, threads, results.  Compiled for the architecture's baseline;
// the paths' window sums are called through a function pointer.
#include "forward/interp_tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "common/blocks.h"
#include "common/aligned.h"
#include "common/gridding.h"
#include "common/threads.h"
#include "common/warm.h"

namespace gg::detail::interp {
namespace {

// One aligned allocation of `count` elements (null when memory runs out).
template <typename T>
T *allocate(std::size_t count) {
  const std::size_t bytes = (count * sizeof(T) + 63) / 64 * 64;
  return static_cast<T *>(alignedAlloc(bytes > 0 ? bytes : 64, 64));
}

// Row stride of a padded grid with `cols` cells of `cellElems` elements:
// a multiple of 4 KiB would put every row of a window in the same cache
// sets, so such strides get one more cache line.
template <typename T>
std::ptrdiff_t rowStrideFor(std::int64_t cols, int cellElems) {
  std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(cols) * cellElems;
  if ((stride * static_cast<std::ptrdiff_t>(sizeof(T))) % 4096 == 0)
    stride += 64 / static_cast<std::ptrdiff_t>(sizeof(T));
  return stride;
}

// Padded rows R0 .. R1-1 of the extension of the column-major grid planes
// (gIm null: real grid, one element per cell), each value converted to T:
// cell [R][C] = grid((R-w) mod M, (C-w) mod N).  In bands of kBand rows,
// column by column: each column is read in runs of kBand values, each band
// row written left to right, and a band's rows stay in the cache.
constexpr int kBand = 16;

template <typename T>
void extendRows(T *cells, std::ptrdiff_t rowStride, const double *gRe, const double *gIm,
                std::int32_t M, std::int32_t N, std::int32_t w, std::int64_t R0, std::int64_t R1) {
  const std::int64_t cols = static_cast<std::int64_t>(N) + 2 * w;
  std::int32_t src[kBand];
  for (std::int64_t Rb = R0; Rb < R1; Rb += kBand) {
    const int rows = static_cast<int>(std::min<std::int64_t>(kBand, R1 - Rb));
    for (int i = 0; i < rows; ++i)
      src[i] = static_cast<std::int32_t>(((Rb + i - w) % M + M) % M);
    T *band = cells + Rb * rowStride;
    std::int32_t c = wrap(static_cast<std::int32_t>((-static_cast<std::int64_t>(w)) % N), N);
    for (std::int64_t C = 0; C < cols; ++C) {
      const std::ptrdiff_t colStart = static_cast<std::ptrdiff_t>(c) * M;
      const double *colRe = gRe + colStart;
      if (gIm != nullptr) {
        const double *colIm = gIm + colStart;
        T *dst = band + 2 * C;
        for (int i = 0; i < rows; ++i) {
          dst[i * rowStride] = static_cast<T>(colRe[src[i]]);
          dst[i * rowStride + 1] = static_cast<T>(colIm[src[i]]);
        }
      } else {
        T *dst = band + C;
        for (int i = 0; i < rows; ++i) dst[i * rowStride] = static_cast<T>(colRe[src[i]]);
      }
      if (++c == N) c = 0;
    }
  }
}

// The padded grid (kept warm between calls, common/warm.h) and kernel table
// of one call, in two allocations.
template <typename T>
struct Tables {
  warm::Lease cellsLease{warm::Slot::interpGrid};
  T *cells = nullptr;
  T *E = nullptr;
  Grid<T> grid{};
  ~Tables() { alignedFree(E); }
};

template <typename T>
bool makeTables(Tables<T> &t, std::int32_t M, std::int32_t N, std::int32_t w, bool complex) {
  const std::int64_t rows = static_cast<std::int64_t>(M) + 2 * w;
  const std::int64_t cols = static_cast<std::int64_t>(N) + 2 * w;
  const std::int64_t L = 2 * static_cast<std::int64_t>(w) + 1;
  const std::ptrdiff_t rowStride = rowStrideFor<T>(cols, complex ? 2 : 1);
  t.cells = static_cast<T *>(
      t.cellsLease.get(static_cast<std::size_t>(rows * rowStride + kSlack) * sizeof(T)));
  t.E = allocate<T>(static_cast<std::size_t>(L * L));
  if (t.cells == nullptr || t.E == nullptr) return false;
  t.grid = Grid<T>{t.cells, rowStride, complex, static_cast<std::int32_t>(L), t.E};
  return true;
}

// body(begin, end) over [0, count) in chunks of `chunk`, on n threads that
// each take the next chunk when done with the last: on a shared machine,
// equal shares fixed in advance finish at very different times.  Chunks
// write disjoint outputs, so which thread takes one changes no result.
template <typename Body>
void forChunks(int n, std::int64_t count, std::int64_t chunk, Body body) {
  if (n <= 1) {
    threads::run(1, [&](int, int) {
      if (count > 0) body(std::int64_t{0}, count);
    });
    return;
  }
  std::atomic<std::int64_t> next{0};
  threads::run(n, [&](int, int) {
    for (;;) {
      const std::int64_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
      if (begin >= count) break;
      body(begin, std::min(count, begin + chunk));
    }
  });
}

// The whole extension, in bands of rows shared among threads.
template <typename T>
void extend(Tables<T> &t, const double *gRe, const double *gIm, std::int32_t M, std::int32_t N,
            std::int32_t w) {
  const std::int64_t rows = static_cast<std::int64_t>(M) + 2 * w;
  const std::int64_t cols = static_cast<std::int64_t>(N) + 2 * w;
  const int n = threads::forWork(rows * cols * (gIm != nullptr ? 2 : 1), std::int64_t{1} << 18);
  threads::profile::name("extend");
  forChunks(n, rows, kBand, [&](std::int64_t R0, std::int64_t R1) {
    extendRows(t.cells, t.grid.rowStride, gRe, gIm, M, N, w, R0, R1);
  });
}

// Threads for the window sums of K points with windows of L x L cells: the
// six exponentials of a point count as about 64 cells.
int pointThreads(std::int32_t K, std::int32_t L) {
  const std::int64_t work = static_cast<std::int64_t>(K) * (static_cast<std::int64_t>(L) * L + 64);
  return threads::forWork(work, std::int64_t{1} << 20);
}

// Lanes beyond the block's last point repeat it, so the window sums never
// see uninitialised factors; their results are ignored.
template <typename T>
void padLanes(Block<T> &b, int count, int lanes) {
  const int padded = (count + lanes - 1) / lanes * lanes;
  for (int i = count; i < padded; ++i) {
    b.w0[i] = b.w0[count - 1];
    b.eb0[i] = b.eb0[count - 1];
    b.ea1[i] = b.ea1[count - 1];
    b.eb1[i] = b.eb1[count - 1];
    b.ea0[i] = b.ea0[count - 1];
    b.origin[i] = b.origin[count - 1];
  }
  b.count = padded;
}

// Element index of the cell at window origin (M/2 + ia, N/2 + ib).
std::ptrdiff_t originOf(const Grid<double> &g, std::int32_t M, std::int32_t N, std::int32_t ia,
                        std::int32_t ib) {
  return static_cast<std::ptrdiff_t>(M / 2 + ia) * g.rowStride +
         static_cast<std::ptrdiff_t>(N / 2 + ib) * (g.complex ? 2 : 1);
}
std::ptrdiff_t originOf(const Grid<float> &g, std::int32_t M, std::int32_t N, std::int32_t ia,
                        std::int32_t ib) {
  return static_cast<std::ptrdiff_t>(M / 2 + ia) * g.rowStride +
         static_cast<std::ptrdiff_t>(N / 2 + ib) * (g.complex ? 2 : 1);
}

// A point's factors, as fillFactors stores them.
Factors<double> factorsOf(double xr, double xc, std::int32_t w, double tau) {
  const PointFactors f = pointFactors(xr, xc, w, tau);
  return {f.w0, f.eb0, f.ea1, f.eb1, f.ea0, f.ia, f.ib};
}
Factors<float> factorsOf(double xr, double xc, float wf, float tauf) {
  const FloatFactors f = interpFloatFactors(xr, xc, wf, tauf);
  return {f.w0, f.eb0, f.ea1, f.eb1, f.ea0, f.ia, f.ib};
}

// Points k0 .. k1-1 block by block: fill(block, k, count) gathers the
// factors, the path's sums run, store(block, k, count) takes the results.
template <typename T, typename Fill, typename Store>
void forBlocks(std::int32_t k0, std::int32_t k1, Fill &fill, WindowSums<T> sums,
               const Grid<T> &grid, Store &store) {
  Block<T> b;
  forEachBlock(k0, k1, kBlock, [&](std::int64_t start, std::int64_t n) {
    const auto k = static_cast<std::int32_t>(start);
    const int count = static_cast<int>(n);
    fill(b, k, count);
    sums(grid, b);
    store(b, k, count);
  });
}

}  // namespace

std::size_t factorBytes(std::int32_t K, bool single) {
  const std::size_t n = K > 0 ? static_cast<std::size_t>(K) : 1;
  return n * (single ? sizeof(Factors<float>) : sizeof(Factors<double>));
}

void fillFactors(std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                 bool single, void *factors) {
  const float tauf = static_cast<float>(tau), wf = static_cast<float>(w);
  threads::forRange(K, std::int64_t{1} << 15, [&](std::int64_t k0, std::int64_t k1) {
    if (single) {
      Factors<float> *out = static_cast<Factors<float> *>(factors);
      for (std::int64_t k = k0; k < k1; ++k) out[k] = factorsOf(xr[k], xc[k], wf, tauf);
    } else {
      Factors<double> *out = static_cast<Factors<double> *>(factors);
      for (std::int64_t k = k0; k < k1; ++k) out[k] = factorsOf(xr[k], xc[k], w, tau);
    }
  });
}

bool runVproj(int lanes, WindowSums<double> sums, std::int32_t M, std::int32_t N, std::int32_t w,
              std::int32_t K, const double *xr, const double *xc, double tau, const double *gRe,
              const double *gIm, double *tRe, double *tIm, const void *factors) {
  Tables<double> t;
  if (!makeTables(t, M, N, w, gIm != nullptr)) return false;
  const std::int32_t L = t.grid.L;
  {
    // The shared kernel table routine fills rows of a row table.
    double **rows = static_cast<double **>(std::malloc(static_cast<std::size_t>(L) * sizeof(double *)));
    if (rows == nullptr) return false;
    for (std::int32_t p = 0; p < L; ++p) rows[p] = t.E + static_cast<std::ptrdiff_t>(p) * L;
    fillKernelTable(rows, w, tau);
    std::free(rows);
  }
  extend(t, gRe, gIm, M, N, w);

  const Grid<double> &grid = t.grid;
  const Factors<double> *known = static_cast<const Factors<double> *>(factors);
  auto fill = [&](Block<double> &b, std::int32_t k, int count) {
    for (int i = 0; i < count; ++i) {
      const Factors<double> f =
          known != nullptr ? known[k + i] : factorsOf(xr[k + i], xc[k + i], w, tau);
      b.w0[i] = f.w0;
      b.eb0[i] = f.eb0;
      b.ea1[i] = f.ea1;
      b.eb1[i] = f.eb1;
      b.ea0[i] = f.ea0;
      b.origin[i] = originOf(grid, M, N, f.ia, f.ib);
    }
    padLanes(b, count, lanes);
  };
  auto store = [&](const Block<double> &b, std::int32_t k, int count) {
    for (int i = 0; i < count; ++i) {
      const double sIm = grid.complex ? b.sIm[i] : 0.0;
      tRe[k + i] = (b.sRe[i] * tau) / kPi;
      tIm[k + i] = (sIm * tau) / kPi;
    }
  };
  const int n = pointThreads(K, L);
  threads::profile::name("sums");
  forChunks(n, K, 2 * kBlock, [&](std::int64_t k0, std::int64_t k1) {
    forBlocks<double>(static_cast<std::int32_t>(k0), static_cast<std::int32_t>(k1), fill, sums, grid,
                      store);
  });
  return true;
}

bool runVprojSingle(int lanes, WindowSums<float> sums, std::int32_t M, std::int32_t N,
                    std::int32_t w, std::int32_t K, const double *xr, const double *xc, double tau,
                    const double *gRe, const double *gIm, double *tRe, double *tIm,
                    const void *factors) {
  const float tauf = static_cast<float>(tau);
  const float pif = 3.1415927f;
  Tables<float> t;
  if (!makeTables(t, M, N, w, gIm != nullptr)) return false;
  const std::size_t bufferCount = K > 0 ? static_cast<std::size_t>(K) : 1;
  float *vRe = allocate<float>(bufferCount);
  float *vIm = allocate<float>(bufferCount);
  if (vRe == nullptr || vIm == nullptr) {
    alignedFree(vRe);
    alignedFree(vIm);
    return false;
  }
  const std::int32_t L = t.grid.L;
  for (std::int32_t pp = -w; pp <= w; ++pp)
    for (std::int32_t qq = -w; qq <= w; ++qq)
      t.E[static_cast<std::ptrdiff_t>(pp + w) * L + (qq + w)] =
          std::exp(static_cast<float>(qq * qq + pp * pp) * (-tauf));
  extend(t, gRe, gIm, M, N, w);

  const Grid<float> &grid = t.grid;
  const float wf = static_cast<float>(w);
  const Factors<float> *known = static_cast<const Factors<float> *>(factors);
  auto fill = [&](Block<float> &b, std::int32_t k, int count) {
    for (int i = 0; i < count; ++i) {
      const Factors<float> f =
          known != nullptr ? known[k + i] : factorsOf(xr[k + i], xc[k + i], wf, tauf);
      b.w0[i] = f.w0;
      b.eb0[i] = f.eb0;
      b.ea1[i] = f.ea1;
      b.eb1[i] = f.eb1;
      b.ea0[i] = f.ea0;
      b.origin[i] = originOf(grid, M, N, f.ia, f.ib);
    }
    padLanes(b, count, lanes);
  };
  auto store = [&](const Block<float> &b, std::int32_t k, int count) {
    for (int i = 0; i < count; ++i) {
      const float sIm = grid.complex ? b.sIm[i] : 0.0f;
      vRe[k + i] = (b.sRe[i] * tauf) / pif;
      vIm[k + i] = (sIm * tauf) / pif;
    }
  };
  const int n = pointThreads(K, L);
  threads::profile::name("sums");
  forChunks(n, K, 2 * kBlock, [&](std::int64_t k0, std::int64_t k1) {
    forBlocks<float>(static_cast<std::int32_t>(k0), static_cast<std::int32_t>(k1), fill, sums, grid,
                      store);
  });
  // Outputs are written only now, after every point has been read, so they
  // may share memory with the inputs.
  for (std::int32_t k = 0; k < K; ++k) {
    tRe[k] = static_cast<double>(vRe[k]);
    tIm[k] = static_cast<double>(vIm[k]);
  }
  alignedFree(vRe);
  alignedFree(vIm);
  return true;
}

}  // namespace gg::detail::interp
