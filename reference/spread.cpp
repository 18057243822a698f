// Reference spreading kernels: the literal form of Uproj and
// Uproj_single_prec on row tables, one sample after another.
#include "reference/reference.h"

#include <cmath>
#include <cstdlib>

#include "common/gridding.h"

namespace gg::ref {
namespace {

using detail::wrap;

// Folds the padding of a padded grid (interior rows/columns w .. w+M-1 /
// w .. w+N-1) back onto the interior: top and bottom padding rows over the
// full padded width, then left and right padding columns over the interior
// rows, so corners reach the interior through both folds.  Each padding
// line lands on the interior line of the same period position; with w <= M
// and w <= N this is one wrap of w lines.
template <typename T>
void foldPadding(T **g, std::int32_t M, std::int32_t N, std::int32_t w) {
  const std::int32_t Nb = N + 2 * w;
  for (std::int32_t r = 0; r < w; ++r) {
    T *dst = g[w + wrap(r - w, M)];
    const T *src = g[r];
    for (std::int32_t c = 0; c < Nb; ++c) dst[c] += src[c];
  }
  for (std::int32_t r = 0; r < w; ++r) {
    T *dst = g[w + wrap(M + r, M)];
    const T *src = g[w + M + r];
    for (std::int32_t c = 0; c < Nb; ++c) dst[c] += src[c];
  }
  for (std::int32_t c = 0; c < w; ++c) {
    const std::int32_t dst = w + wrap(c - w, N);
    for (std::int32_t r = 0; r < M; ++r) g[w + r][dst] += g[w + r][c];
  }
  for (std::int32_t c = 0; c < w; ++c) {
    const std::int32_t dst = w + wrap(N + c, N);
    for (std::int32_t r = 0; r < M; ++r) g[w + r][dst] += g[w + r][w + N + c];
  }
}

// Interior of both grids times s into the column-major output planes.
template <typename T>
void extract(T **gRe, T **gIm, std::int32_t M, std::int32_t N, std::int32_t w, double s,
             double *outRe, double *outIm) {
  for (std::int32_t c = 0; c < N; ++c) {
    double *colRe = outRe + static_cast<std::ptrdiff_t>(c) * M;
    double *colIm = outIm + static_cast<std::ptrdiff_t>(c) * M;
    for (std::int32_t r = 0; r < M; ++r) {
      colRe[r] = static_cast<double>(gRe[w + r][w + c]) * s;
      colIm[r] = static_cast<double>(gIm[w + r][w + c]) * s;
    }
  }
}

// Adds the window of one sample to the grids: cell (p, q) of the window,
// at grid row R0 + p and column C0 + q, gets weight v = (w0 * E[p][q]) * fb,
// fb running from eb0 * fa by eb1 along the row and fa from ea0 by ea1 down
// the rows; re (and *im, when im is not null) times v is added to the cell.
template <typename T>
void spreadWindow(T **gRe, T **gIm, T *const *E, std::int32_t L, std::int32_t R0,
                  std::int32_t C0, T w0, T eb0, T ea1, T eb1, T ea0, T re, const T *im) {
  T fa = ea0;
  for (std::int32_t p = 0; p < L; ++p) {
    T fb = eb0 * fa;
    const T *Ep = E[p];
    T *rowRe = gRe[R0 + p] + C0;
    if (im != nullptr) {
      const T iv = *im;
      T *rowIm = gIm[R0 + p] + C0;
      for (std::int32_t q = 0; q < L; ++q) {
        const T v = (w0 * Ep[q]) * fb;
        rowRe[q] += v * re;
        rowIm[q] += v * iv;
        fb = fb * eb1;
      }
    } else {
      for (std::int32_t q = 0; q < L; ++q) {
        const T v = (w0 * Ep[q]) * fb;
        rowRe[q] += v * re;
        fb = fb * eb1;
      }
    }
    fa = fa * ea1;
  }
}

template <typename T>
void foldAndExtract(T **gRe, T **gIm, std::int32_t M, std::int32_t N, std::int32_t w, double s,
                    double *outRe, double *outIm) {
  if (w > 0) {
    foldPadding(gRe, M, N, w);
    foldPadding(gIm, M, N, w);
  }
  extract(gRe, gIm, M, N, w, s, outRe, outIm);
}

}  // namespace

bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm) {
  const std::int32_t Mb = M + 2 * w, Nb = N + 2 * w, L = 2 * w + 1;
  double **gRe = newMat(Mb + 1, Nb + 1);
  double **gIm = newMat(Mb + 1, Nb + 1);
  double **E = newMat(L, L);
  if (gRe == nullptr || gIm == nullptr || E == nullptr) {
    deleteMat(Mb + 1, gRe);
    deleteMat(Mb + 1, gIm);
    deleteMat(L, E);
    return false;
  }
  detail::fillKernelTable(E, w, tau);

  for (std::int32_t k = 0; k < K; ++k) {
    const detail::PointFactors f = detail::pointFactors(xr[k], xc[k], w, tau);
    spreadWindow(gRe, gIm, E, L, M / 2 + f.ia, N / 2 + f.ib, f.w0, f.eb0, f.ea1, f.eb1, f.ea0,
                 dRe[k], dIm != nullptr ? &dIm[k] : nullptr);
  }

  foldAndExtract(gRe, gIm, M, N, w, tau / kPi, outRe, outIm);
  deleteMat(Mb + 1, gRe);
  deleteMat(Mb + 1, gIm);
  deleteMat(L, E);
  return true;
}

bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm) {
  const std::int32_t Mb = M + 2 * w, Nb = N + 2 * w, L = 2 * w + 1;
  float **gRe = newMat_s(Mb + 1, Nb + 1);
  float **gIm = newMat_s(Mb + 1, Nb + 1);
  float **E = newMat_s(L, L);
  const std::size_t bufferCount = K > 0 ? static_cast<std::size_t>(K) : 1;
  float *vRe = static_cast<float *>(std::malloc(bufferCount * sizeof(float)));
  float *vIm = static_cast<float *>(std::malloc(bufferCount * sizeof(float)));
  if (gRe == nullptr || gIm == nullptr || E == nullptr || vRe == nullptr || vIm == nullptr) {
    deleteMat_s(Mb + 1, gRe);
    deleteMat_s(Mb + 1, gIm);
    deleteMat_s(L, E);
    std::free(vRe);
    std::free(vIm);
    return false;
  }
  const double negTau = -tau;
  for (std::int32_t pp = -w; pp <= w; ++pp)
    for (std::int32_t qq = -w; qq <= w; ++qq)
      E[pp + w][qq + w] = static_cast<float>(std::exp(static_cast<double>(qq * qq + pp * pp) * negTau));
  for (std::int32_t k = 0; k < K; ++k) {
    vRe[k] = static_cast<float>(dRe[k]);
    if (dIm != nullptr) vIm[k] = static_cast<float>(dIm[k]);
  }

  for (std::int32_t k = 0; k < K; ++k) {
    const detail::FloatFactors f = detail::spreadFloatFactors(xr[k], xc[k], w, tau);
    spreadWindow(gRe, gIm, E, L, M / 2 + f.ia, N / 2 + f.ib, f.w0, f.eb0, f.ea1, f.eb1, f.ea0, vRe[k],
                 dIm != nullptr ? &vIm[k] : nullptr);
  }

  foldAndExtract(gRe, gIm, M, N, w, tau / kPi, outRe, outIm);
  deleteMat_s(Mb + 1, gRe);
  deleteMat_s(Mb + 1, gIm);
  deleteMat_s(L, E);
  std::free(vRe);
  std::free(vIm);
  return true;
}

}  // namespace gg::ref
