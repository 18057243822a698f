// [X, Y] = paired_products(A, B, P, L, w, c) on decoded arguments.  A
// successful call must give a real mA x L array X and, when the host has a
// second slot, a complex mB x L array Y (no columns for L < 1); when the part
// of the arguments that is read is finite and moderate, both are finite and
// close to w_l A(:, 1:mP) P(:, l) and g_l w_l B(:, 1:mP) P(:, l), with g_l
// the real part of c_l for even l, i times its imaginary part for odd l, and
// the whole c_l for the last column.
#include <complex>

#include "fuzz_dense.h"

using namespace ggfuzz;

namespace {

Call decode(Source &s) {
  Call call;
  call.entry = "paired_products";
  call.names = {"A", "B", "P", "L", "w", "c", "X", "Y"};
  const int nrhs = pickCount(s, {6});
  call.nlhs = pickNlhs(s, 2);
  Arg L = makeScalar(s, Role::Columns);
  const std::size_t cols = std::isfinite(L.scalar()) && L.scalar() >= 0 && L.scalar() < 64
                               ? static_cast<std::size_t>(L.scalar()) : 3;
  std::size_t mA = pickDim(s), mB = pickDim(s), mP = pickDim(s);
  std::size_t nA = nearCount(s, mP), nB = nearCount(s, mP), nP = nearCount(s, cols);
  maybeHuge(s, mA, nA);
  maybeHuge(s, mB, nB);
  maybeHuge(s, mP, nP);
  Arg A = makeArray(s, Role::Sample, mA, nA, 4);
  Arg B = makeArray(s, Role::Sample, mB, nB, 4);
  Arg P = makeArray(s, Role::Sample, mP, nP, 4);
  Shape shape = pickShape(s, nearCount(s, cols));
  Arg w = makeArray(s, Role::Sample, shape.m, shape.n, 4);
  shape = pickShape(s, nearCount(s, cols));
  Arg c = makeArray(s, Role::Sample, shape.m, shape.n, 1);
  if (s.below(4) == 1) {  // a real c
    c.complex = false;
    c.im.clear();
  }
  call.args = {A, B, P, L, w, c};
  while (static_cast<int>(call.args.size()) < nrhs) call.args.push_back(makeAny(s));
  call.args.resize(nrhs);
  pickHostFault(s, call, {});
  return call;
}

long judge(Call &call) {
  judgeOutputs(call, 2);
  if (call.args.size() < 6) {
    call.mustFail("fewer than 6 arguments");
    return 0;
  }
  judgeArgumentCount(call, 6);
  const Arg &A = call.args[0], &B = call.args[1], &P = call.args[2], &w = call.args[4],
            &c = call.args[5];
  judgeDense(call, A, "A", true);
  judgeDense(call, B, "B", true);
  judgeDense(call, P, "P", true);
  judgeDense(call, w, "w", false);
  judgeDense(call, c, "c", false, true);
  const long L = judgeColumns(call, call.args[3]);
  if (L > 0) {
    judgeColumnsOf(call, A, "A", static_cast<long>(P.m));
    judgeColumnsOf(call, B, "B", static_cast<long>(P.m));
    judgeColumnsOf(call, P, "P", L);
    judgeElements(call, w, "w", L);
    judgeElements(call, c, "c", L);
  }
  call.judgeHostFault(false);
  return L;
}

using cplx = std::complex<long double>;

// Expected M(:, l) = g_l w_l M(:, 1:mP) P(:, l) with its bound, or nothing
// when a value read is not finite or a product may overflow or underflow
// (the products are formed as ((g_l w_l) M(k, j)) P(j, l), so a first
// factor that leaves the normal range takes the whole term with it).
bool expected(const Arg &M, const Arg &P, const Arg &w, const std::vector<cplx> &g, long L,
              std::vector<long double> &re, std::vector<long double> &im,
              std::vector<long double> &bound) {
  const std::size_t m = M.m, mP = P.m;
  re.assign(m * L, 0);
  im.assign(m * L, 0);
  bound.assign(m * L, 0);
  for (long l = 0; l < L; ++l) {
    if (!std::isfinite(w.re[l]) || !std::isfinite(g[l].real()) || !std::isfinite(g[l].imag()))
      return false;
    const long double gw = std::abs(g[l]) * std::fabs(w.re[l]);
    auto outOfRange = [](long double v) { return v > 1e300L || (v > 0 && v < 1e-290L); };
    if (outOfRange(gw)) return false;
    for (std::size_t k = 0; k < m; ++k) {
      long double sum = 0, size = 0;
      for (std::size_t j = 0; j < mP; ++j) {
        if (!std::isfinite(at(M, k, j)) || !std::isfinite(at(P, j, l))) return false;
        if (outOfRange(gw * std::fabs(at(M, k, j)))) return false;
        const long double term = static_cast<long double>(at(M, k, j)) * at(P, j, l);
        sum += term;
        size += std::fabs(term);
      }
      const cplx v = g[l] * static_cast<long double>(w.re[l]) * sum;
      const long double scale = gw * size;
      if (scale > 1e300L) return false;
      re[k + l * m] = v.real();
      im[k + l * m] = v.imag();
      bound[k + l * m] = 1e-13L * scale + 1e-300L;
    }
  }
  return true;
}

void checkValues(const Call &call, const Outputs &out, long L) {
  const Arg &A = call.args[0], &B = call.args[1], &P = call.args[2], &w = call.args[4],
            &c = call.args[5];
  std::vector<cplx> ones(L, 1), g(L);
  for (long l = 0; l < L; ++l) {
    const long double re = c.re[l], im = c.complex ? c.im[l] : 0.0;
    g[l] = l == L - 1 ? cplx(re, im) : l % 2 == 0 ? cplx(re, 0) : cplx(0, im);
  }
  std::vector<long double> re, im, bound;
  if (expected(A, P, w, ones, L, re, im, bound)) {
    requireFinite(call, out.slot[0], "X", DBL_MAX);
    requireClose(call, out.slot[0], "X", re, {}, bound);
  }
  if (out.slot.size() > 1 && expected(B, P, w, g, L, re, im, bound)) {
    requireFinite(call, out.slot[1], "Y", DBL_MAX);
    requireClose(call, out.slot[1], "Y", re, im, bound);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  Source s(bytes, size);
  Call call = decode(s);
  const long L = judge(call);
  run(gg_entry_paired_products, call, [&](const Outputs &out) {
    // X always; Y exactly when the host offers a second slot.
    for (std::size_t i = 2; i < out.slot.size(); ++i)
      if (out.slot[i] != nullptr) violation(call, "output %zu was made; only X and Y are", i);
    if (out.slot[0] == nullptr) violation(call, "no output X");
    requireShape(call, out.slot[0], "X", call.args[0].m, L, false);
    if (out.slot.size() > 1) {
      if (out.slot[1] == nullptr) violation(call, "no output Y with two slots");
      requireShape(call, out.slot[1], "Y", call.args[1].m, L, true);
    }
    checkValues(call, out, L);
  });
  return 0;
}
