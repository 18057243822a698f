#include "gridding.h"

#include <cmath>
#include <cstdlib>

namespace gg {

namespace {

template <typename T>
T **newTable(std::int32_t rows, std::int32_t cols) {
  T **table = static_cast<T **>(std::calloc(rows > 0 ? rows : 1, sizeof(T *)));
  if (table == nullptr) return nullptr;
  for (std::int32_t r = 0; r < rows; ++r) {
    // calloc zero-fills; all-zero bits are 0.0 for IEEE doubles and floats.
    table[r] = static_cast<T *>(std::calloc(cols > 0 ? cols : 1, sizeof(T)));
    if (table[r] == nullptr) {
      for (std::int32_t k = 0; k < r; ++k) std::free(table[k]);
      std::free(table);
      return nullptr;
    }
  }
  return table;
}

template <typename T>
void deleteTable(std::int32_t rows, T **table) {
  if (table == nullptr) return;
  for (std::int32_t r = 0; r < rows; ++r) std::free(table[r]);
  std::free(table);
}

// x mod n exactly, for an integral x (every |x| >= 2^52 is one); the
// result has the sign of x and magnitude below n.
double exactRemainder(double x, std::int32_t n) { return std::fmod(x, static_cast<double>(n)); }

}  // namespace

double **newMat(std::int32_t rows, std::int32_t cols) { return newTable<double>(rows, cols); }
float **newMat_s(std::int32_t rows, std::int32_t cols) { return newTable<float>(rows, cols); }
void deleteMat(std::int32_t rows, double **table) { deleteTable(rows, table); }
void deleteMat_s(std::int32_t rows, float **table) { deleteTable(rows, table); }

KernelParams kernelParams(bool hasTol, double tol) {
  KernelParams p;
  p.eps = hasTol ? tol / 10.0 : 1e-12;
  const double le = std::log(p.eps);
  p.tau = kPiSquared / (le * (-2.0));
  p.w = static_cast<std::int32_t>(std::sqrt(-le / p.tau));
  p.single = p.eps >= 1e-8 || std::isnan(p.eps);
  return p;
}

namespace detail {

double reduceAdjointExact(double x, std::int32_t n) {
  // Exact residue, with the ends chosen as the rounding chooses them:
  // positive x at half a period gives -n/2, negative x gives +n/2.
  const double half = 0.5 * n;
  double r = exactRemainder(x, n);
  if (x > 0 && r >= half) r -= n;  // exact: r and n within a factor of two
  if (x < 0 && r <= -half) r += n;
  return r;
}

double reduceForwardExact(double x, std::int32_t n) {
  const double half = 0.5 * n;
  double r = exactRemainder(x, n);
  if (r >= half) r -= n;
  if (r < -half) r += n;
  return r;
}

}  // namespace detail

double deconvColumnTerm(std::int32_t i, std::int32_t n1) {
  // Products in 64 bits: they equal the 32-bit ones wherever those do not
  // overflow, and stay right for periods above 46340.
  return static_cast<double>(std::int64_t{i} * i) / static_cast<double>(std::int64_t{n1} * n1);
}

double deconvFactor(std::int32_t j, std::int32_t n2, double columnTerm, double fourTau) {
  const double rowTerm = static_cast<double>(std::int64_t{j} * j) / static_cast<double>(std::int64_t{n2} * n2);
  return std::exp((rowTerm + columnTerm) * kPiSquared / fourTau);
}

namespace detail {

void fillKernelTable(double **E, std::int32_t w, double tau) {
  for (std::int32_t pp = -w; pp <= w; ++pp)
    for (std::int32_t qq = -w; qq <= w; ++qq)
      E[pp + w][qq + w] = std::exp(static_cast<double>(qq * qq + pp * pp) * (-tau));
}

PointFactors pointFactors(double xr, double xc, std::int32_t w, double tau) {
  PointFactors f;
  const double a = xr + xr;
  const double b = xc + xc;
  f.ia = static_cast<std::int32_t>(a);
  f.ib = static_cast<std::int32_t>(b);
  const double da = a - f.ia;
  const double db = b - f.ib;
  f.w0 = std::exp(db * db * (-tau)) * std::exp(da * da * (-tau));
  f.eb0 = std::exp(((-2.0 * db) * w) * tau);
  f.ea1 = std::exp((da + da) * tau);
  f.eb1 = std::exp((db + db) * tau);
  f.ea0 = std::exp(((-2.0 * da) * w) * tau);
  return f;
}

FloatFactors spreadFloatFactors(double xr, double xc, std::int32_t w, double tau) {
  FloatFactors f;
  const double negTau = -tau;
  const float wf = static_cast<float>(w);
  const float xrf = static_cast<float>(xr);
  const float xcf = static_cast<float>(xc);
  const float a = xrf + xrf;
  const float b = xcf + xcf;
  f.ia = static_cast<std::int32_t>(a);
  f.ib = static_cast<std::int32_t>(b);
  const float da = a - static_cast<float>(f.ia);
  const float db = b - static_cast<float>(f.ib);
  // Exponentials in double, in this order; each result rounded to float.
  const float ga = static_cast<float>(std::exp(static_cast<double>(da * da) * negTau));
  const float gb = static_cast<float>(std::exp(static_cast<double>(db * db) * negTau));
  f.w0 = gb * ga;
  f.eb0 = static_cast<float>(std::exp(static_cast<double>((-2.0f * db) * wf) * tau));
  f.ea1 = static_cast<float>(std::exp(static_cast<double>(da + da) * tau));
  f.eb1 = static_cast<float>(std::exp(static_cast<double>(db + db) * tau));
  f.ea0 = static_cast<float>(std::exp(static_cast<double>((-2.0f * da) * wf) * tau));
  return f;
}

FloatFactors interpFloatFactors(double xr, double xc, float wf, float tauf) {
  FloatFactors f;
  const float xrf = static_cast<float>(xr);
  const float xcf = static_cast<float>(xc);
  const float a = xrf + xrf;
  const float b = xcf + xcf;
  f.ia = static_cast<std::int32_t>(a);
  f.ib = static_cast<std::int32_t>(b);
  const float da = a - static_cast<float>(f.ia);
  const float db = b - static_cast<float>(f.ib);
  // std::exp of a float is the single-precision exponential.
  const float ga = std::exp(da * da * (-tauf));
  const float gb = std::exp(db * db * (-tauf));
  f.w0 = gb * ga;
  f.eb0 = std::exp(((-2.0f * db) * wf) * tauf);
  f.ea1 = std::exp((da + da) * tauf);
  f.eb1 = std::exp((db + db) * tauf);
  f.ea0 = std::exp(((-2.0f * da) * wf) * tauf);
  return f;
}

}  // namespace detail
}  // namespace gg
