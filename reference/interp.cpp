// Reference interpolation kernels: the literal form of Vproj and
// Vproj_single_precision on row tables, one point after another.
#include "reference/reference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/gridding.h"

namespace gg::ref {
namespace {

using detail::wrap;

// The tables of one call: padded real and imaginary grids ((M+2w) x (N+2w);
// im null for a real grid) and the kernel table E ((2w+1) x (2w+1)).
template <typename T>
struct Tables {
  T **re, **im, **E;
};

double **makeTable(std::int32_t rows, std::int32_t cols, double *) { return newMat(rows, cols); }
float **makeTable(std::int32_t rows, std::int32_t cols, float *) { return newMat_s(rows, cols); }
void releaseTable(std::int32_t rows, double **t) { deleteMat(rows, t); }
void releaseTable(std::int32_t rows, float **t) { deleteMat_s(rows, t); }

template <typename T>
void releaseTables(Tables<T> &t, std::int32_t M, std::int32_t w) {
  releaseTable(M + 2 * w, t.re);
  releaseTable(M + 2 * w, t.im);
  releaseTable(2 * w + 1, t.E);
}

// All tables or none (false).
template <typename T>
bool makeTables(Tables<T> &t, std::int32_t M, std::int32_t N, std::int32_t w, bool complex) {
  const std::int32_t Mb = M + 2 * w, Nb = N + 2 * w;
  t.re = makeTable(Mb, Nb, static_cast<T *>(nullptr));
  t.im = complex ? makeTable(Mb, Nb, static_cast<T *>(nullptr)) : nullptr;
  t.E = makeTable(2 * w + 1, 2 * w + 1, static_cast<T *>(nullptr));
  if (t.re != nullptr && (t.im != nullptr || !complex) && t.E != nullptr) return true;
  releaseTables(t, M, w);
  return false;
}

// Periodic extension of the column-major grid plane g into the padded table
// p: padded cell [R][C] = g((R-w) mod M, (C-w) mod N), each value converted
// to T.  First every interior row with its left and right bands, then the
// top and then the bottom padding rows as copies of whole interior rows.
// With w <= M and w <= N the bands are grid columns N-w .. N-1 and
// 0 .. w-1 and the padding rows copy padded rows M .. M+w-1 and w .. 2w-1.
template <typename T>
void extend(T **p, const double *g, std::int32_t M, std::int32_t N, std::int32_t w) {
  const std::int32_t Nb = N + 2 * w;
  auto at = [g, M](std::int32_t r, std::int32_t c) {
    return static_cast<T>(g[r + static_cast<std::ptrdiff_t>(c) * M]);
  };
  for (std::int32_t r = 0; r < M; ++r) {
    T *row = p[w + r];
    for (std::int32_t q = 0; q < w; ++q) row[q] = at(r, wrap(q - w, N));
    for (std::int32_t c = 0; c < N; ++c) row[w + c] = at(r, c);
    for (std::int32_t c = 0; c < w; ++c) row[w + N + c] = at(r, wrap(c, N));
  }
  for (std::int32_t r = 0; r < w; ++r)
    std::memcpy(p[r], p[w + wrap(r - w, M)], Nb * sizeof(T));
  for (std::int32_t R = M + w; R < M + 2 * w; ++R)
    std::memcpy(p[R], p[w + wrap(R - w, M)], Nb * sizeof(T));
}

// Gaussian-weighted sums over the window of one point with factors f (see
// detail::PointFactors), rows R0 .. R0+2w and columns C0 .. C0+2w of the
// padded tables, row by row and by increasing column, in type T.  A real
// grid (t.im null) leaves sIm untouched: its terms would all be +0.
template <typename T, typename Factors>
void windowSum(const Tables<T> &t, std::int32_t w, std::int32_t R0, std::int32_t C0,
               const Factors &f, T &sRe, T &sIm) {
  const std::int32_t L = 2 * w + 1;
  T fa = f.ea0;
  for (std::int32_t p = 0; p < L; ++p) {
    T fb = f.eb0 * fa;
    const T *Ep = t.E[p];
    const T *rowRe = t.re[R0 + p] + C0;
    if (t.im != nullptr) {
      const T *rowIm = t.im[R0 + p] + C0;
      for (std::int32_t q = 0; q < L; ++q) {
        const T v = (f.w0 * Ep[q]) * fb;
        sRe = sRe + v * rowRe[q];
        sIm = sIm + v * rowIm[q];
        fb = fb * f.eb1;
      }
    } else {
      for (std::int32_t q = 0; q < L; ++q) {
        const T v = (f.w0 * Ep[q]) * fb;
        sRe = sRe + v * rowRe[q];
        fb = fb * f.eb1;
      }
    }
    fa = fa * f.ea1;
  }
}

}  // namespace

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm) {
  Tables<double> t;
  if (!makeTables(t, M, N, w, gIm != nullptr)) return false;
  detail::fillKernelTable(t.E, w, tau);
  extend(t.re, gRe, M, N, w);
  if (gIm != nullptr) extend(t.im, gIm, M, N, w);

  for (std::int32_t k = 0; k < K; ++k) {
    const detail::PointFactors f = detail::pointFactors(xr[k], xc[k], w, tau);
    double sRe = 0.0, sIm = 0.0;
    windowSum(t, w, M / 2 + f.ia, N / 2 + f.ib, f, sRe, sIm);
    tRe[k] = (sRe * tau) / kPi;
    tIm[k] = (sIm * tau) / kPi;
  }
  releaseTables(t, M, w);
  return true;
}

bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm) {
  const float tauf = static_cast<float>(tau);
  const float pif = 3.1415927f;
  Tables<float> t;
  if (!makeTables(t, M, N, w, gIm != nullptr)) return false;
  const std::size_t bufferCount = K > 0 ? static_cast<std::size_t>(K) : 1;
  float *vRe = static_cast<float *>(std::malloc(bufferCount * sizeof(float)));
  float *vIm = static_cast<float *>(std::malloc(bufferCount * sizeof(float)));
  if (vRe == nullptr || vIm == nullptr) {
    releaseTables(t, M, w);
    std::free(vRe);
    std::free(vIm);
    return false;
  }
  for (std::int32_t pp = -w; pp <= w; ++pp)
    for (std::int32_t qq = -w; qq <= w; ++qq)
      t.E[pp + w][qq + w] = std::exp(static_cast<float>(qq * qq + pp * pp) * (-tauf));
  extend(t.re, gRe, M, N, w);
  if (gIm != nullptr) extend(t.im, gIm, M, N, w);

  const float wf = static_cast<float>(w);
  for (std::int32_t k = 0; k < K; ++k) {
    const detail::FloatFactors f = detail::interpFloatFactors(xr[k], xc[k], wf, tauf);
    float sRe = 0.0f, sIm = 0.0f;
    windowSum(t, w, M / 2 + f.ia, N / 2 + f.ib, f, sRe, sIm);
    vRe[k] = (sRe * tauf) / pif;
    vIm[k] = (sIm * tauf) / pif;
  }
  // Outputs are written only now, so they may share memory with the inputs.
  for (std::int32_t k = 0; k < K; ++k) {
    tRe[k] = static_cast<double>(vRe[k]);
    tIm[k] = static_cast<double>(vIm[k]);
  }
  releaseTables(t, M, w);
  std::free(vRe);
  std::free(vIm);
  return true;
}

}  // namespace gg::ref
