// T = legendre_table(x, L) on decoded arguments.  A successful call must
// give a real m x L table (m the row count of x, no columns for L < 1);
// when the points are finite and the values stay in range, T is finite and
// close to sqrt(l + 1/2) P_l(x_k).
#include "fuzz_dense.h"

using namespace ggfuzz;

namespace {

Call decode(Source &s) {
  Call call;
  call.entry = "legendre_table";
  call.names = {"x", "L", "T"};
  const int nrhs = pickCount(s, {2});
  call.nlhs = pickNlhs(s);
  Arg L = makeScalar(s, Role::Columns);
  std::size_t m = pickDim(s);
  // Mostly a column; sometimes a row (one point), no columns, or a matrix.
  const unsigned form = s.byte();
  std::size_t n = 1;
  if (form >= 192 && form < 208) {
    n = pickDim(s);
    m = 1;
  } else if (form >= 208 && form < 224) {
    n = 0;
  } else if (form >= 224) {
    n = 2 + form % 3;
  }
  maybeHuge(s, m, n);
  Arg x = makeArray(s, Role::Point, m, n, 4);
  call.args = {x, L};
  while (static_cast<int>(call.args.size()) < nrhs) call.args.push_back(makeAny(s));
  call.args.resize(nrhs);
  pickHostFault(s, call, {});
  return call;
}

long judge(Call &call) {
  judgeOutputs(call, 1);
  if (call.args.size() < 2) {
    call.mustFail("fewer than 2 arguments");
    return 0;
  }
  judgeArgumentCount(call, 2);
  const Arg &x = call.args[0];
  judgeDense(call, x, "x", true);
  const long L = judgeColumns(call, call.args[1]);
  if (L > 0 && x.count() < x.m) call.mustFail("x holds fewer than m points");
  if (static_cast<double>(x.m) * L > 2147483647.0) call.mustFail("T too large");
  call.judgeHostFault(false);
  return L;
}

// Unscaled P_l by the same three-term recurrence in long double, and the
// recurrence on magnitudes, which bounds how rounding errors can grow.
void checkValues(const Call &call, const mxArray *T, long L) {
  const Arg &x = call.args[0];
  const std::size_t m = x.m;
  if (L == 0) return;
  std::vector<long double> want(m * L), bound(m * L);
  for (std::size_t k = 0; k < m; ++k) {
    const long double xk = x.re[k];
    if (!std::isfinite(x.re[k])) return;
    long double p2 = 0, p1 = 0, a2 = 0, a1 = 0;
    for (long l = 0; l < L; ++l) {
      long double p, a;
      if (l == 0) {
        p = a = 1;
      } else if (l == 1) {
        p = xk;
        a = std::fabs(xk);
      } else {
        const long double al = (2.0L * l - 1) / l, bl = -(l - 1.0L) / l;
        p = bl * p2 + al * xk * p1;
        a = std::fabs(bl) * a2 + std::fabs(al * xk) * a1;
      }
      const long double sl = std::sqrt(l + 0.5L);
      if (!(a * sl < 1e300L)) return;  // the double table may overflow
      want[k + l * m] = sl * p;
      bound[k + l * m] = 1e-15L * (l + 2) * (l + 2) * sl * a + 1e-300L;
      p2 = p1;
      p1 = p;
      a2 = a1;
      a1 = a;
    }
  }
  requireFinite(call, T, "T", DBL_MAX);
  requireClose(call, T, "T", want, {}, bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  Source s(bytes, size);
  Call call = decode(s);
  const long L = judge(call);
  run(gg_entry_legendre_table, call, [&](const Outputs &out) {
    for (std::size_t i = 1; i < out.slot.size(); ++i)
      if (out.slot[i] != nullptr) violation(call, "output %zu was made; only T is", i);
    if (out.slot[0] == nullptr) violation(call, "no output T");
    requireShape(call, out.slot[0], "T", call.args[0].m, L, false);
    checkValues(call, out.slot[0], L);
  });
  return 0;
}
