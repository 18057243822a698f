// What the two transform targets share: the verdict on positions, sizes
// and the tolerance, the precision path a call takes, and the exact sums
// the outputs are compared with.
#pragma once

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "host/road.h"

namespace ggfuzz {

using cplx = std::complex<long double>;

// Whether the transforms of this build ask the host for `function`
// (host/road.h).
inline bool roadCalls(const std::string &function) {
  return gg::host::roadCalls(gg::host::kRoad, function.c_str());
}

// Whether the host fault chosen for the call meets a host call of the road.
inline bool roadMeetsHostFault(const Call &call) {
  return !call.host.hostFault || roadCalls(call.host.hostFault->function);
}

// The tolerance argument as the call will use it.
struct Tolerance {
  bool present = false;
  double value = 0.0;
};

// An empty (or missing) tol is the default; otherwise tol must be a finite
// number with 1e-20 <= tol < 10 (whose tenth is then a positive double).
inline Tolerance judgeTolerance(Call &call, int slot) {
  Tolerance t;
  if (static_cast<int>(call.args.size()) <= slot || call.args[slot].count() == 0) return t;
  const Arg &a = call.args[slot];
  t.present = true;
  t.value = a.scalar();
  if (a.cls == Cls::Cell || a.cls == Cls::Struct) call.mustFail("tol is not numeric");
  if (a.cls == Cls::Char) call.mayFail("tol is a char");
  if (a.cls == Cls::Logical || a.cls == Cls::Sparse) call.mustFail("tol is logical or sparse");
  if (a.complex) call.mayFail("tol is complex");
  if (a.count() > 1) call.mustFail("tol has several elements");
  if (!(std::isfinite(t.value) && t.value > 0.0 && t.value < 10.0) || !(t.value / 10.0 > 0.0))
    call.mustFail("tol outside (0, 10)");
  else if (t.value < 1e-20)
    call.mustFail("tol below 1e-20");
  return t;
}

// A size read by value (N1, N2 of the adjoint): finite, at least 1, and
// small enough for a 32-bit grid (every larger decoded size is refused).
inline double judgeSize(Call &call, const Arg &a, const char *name) {
  const std::string n = name;
  if (a.cls == Cls::Cell || a.cls == Cls::Struct) call.mustFail(n + " is not numeric");
  if (a.cls == Cls::Char) call.mayFail(n + " is a char");
  if (a.count() == 0) call.mustFail(n + " is empty");
  if (a.cls == Cls::Logical || a.cls == Cls::Sparse) call.mustFail(n + " is logical or sparse");
  if (a.complex) call.mayFail(n + " is complex");
  if (a.count() > 1) call.mustFail(n + " has several elements");
  const double v = a.scalar();
  if (!(std::isfinite(v) && v >= 1.0)) call.mustFail(n + " is not a finite number >= 1");
  if (v >= 536870912.0) call.mustFail(n + " too large for the grid");
  return std::isfinite(v) && v >= 1.0 && v < 536870912.0 ? std::trunc(v) : 0.0;
}

// An array whose planes are read: a full double or single array, real
// unless `complexAllowed`; empty arrays whose other dimension leaves the
// 32-bit range may be refused.
inline void judgePlanes(Call &call, const Arg &a, const char *name, bool complexAllowed) {
  judgeValues(call, a, name, complexAllowed);
  if (a.m > 2147483647u || a.n > 2147483647u)
    call.mayFail(std::string(name) + " has a dimension beyond 2^31 - 1");
}

// Coordinates must be finite.
inline void judgeCoordinates(Call &call, const Arg &a, const char *name) {
  if (!a.readable()) return;
  for (double v : a.re)
    if (!std::isfinite(v)) {
      call.mustFail(std::string(name) + " has a value that is not finite");
      return;
    }
}

// The single-precision path: working tolerance tol/10 of at least 1e-8, and
// periods below 2^24.
inline bool singlePath(const Tolerance &t, double n1, double n2) {
  return t.present && t.value / 10.0 >= 1e-8 && n1 < 16777215.0 && n2 < 16777215.0;
}

// Output values are checked against the exact sum only where the method is
// accurate: the default tolerance or 1e-13 <= tol <= 1e-5.
inline std::optional<double> accuracyTarget(const Tolerance &t) {
  if (!t.present) return 1e-12;
  if (t.value >= 1e-13 && t.value <= 1e-5) return std::fmax(t.value / 10.0, 1e-14);
  return std::nullopt;
}

// x mod n in [0, n), exact for any finite x.
inline long double exactResidue(double x, double n) {
  long double r = std::fmod(static_cast<long double>(x), static_cast<long double>(n));
  if (r < 0) r += n;
  return r;
}

// exp(sign * 2 pi i (j x2 / N2 + i x1 / N1)) with the coordinates brought
// into one period exactly first (j and i are integers).
inline cplx phase(int sign, long double j, long double x2r, double n2, long double i,
                  long double x1r, double n1) {
  const long double twoPi = 6.283185307179586476925286766559L;
  long double t = std::fmod(j * x2r, static_cast<long double>(n2)) / n2 +
                  std::fmod(i * x1r, static_cast<long double>(n1)) / n1;
  t = sign * twoPi * t;
  return cplx(std::cos(t), std::sin(t));
}

// The verdict on a transform's outputs: exactly one output `name` of
// rows x cols complex values, finite while the data stays well inside the
// range of the precision path, and, for calls small enough for the exact
// sum, within the accuracy of the tolerance (check(eps, absolute) compares).
template <typename Plan, typename Check>
void checkTransformOutput(const Call &call, const Plan &plan, const Outputs &out, const char *name,
                          std::size_t rows, std::size_t cols, double points, Check check) {
  for (std::size_t i = 1; i < out.slot.size(); ++i)
    if (out.slot[i] != nullptr) violation(call, "output %zu was made; only %s is", i, name);
  if (out.slot[0] == nullptr) violation(call, "no output %s", name);
  requireShape(call, out.slot[0], name, rows, cols, true);
  const Arg &data = call.args[2];
  const double size = std::fmax(maxAbs(data.re), maxAbs(data.im));
  const bool single = singlePath(plan.tol, plan.n1, plan.n2);
  if (size > (single ? 1e29 : 1e200)) return;
  requireFinite(call, out.slot[0], name, single ? FLT_MAX : DBL_MAX);
  const std::optional<double> eps = accuracyTarget(plan.tol);
  if (eps && plan.n1 * plan.n2 * points <= 4096)
    // Values below the float range lose their digits on the single path.
    check(single ? std::fmax(*eps, 1e-7) : *eps, single ? 1e-32L : 1e-300L);
}

}  // namespace ggfuzz
