// C = truncated_product(A, B, L) on decoded arguments.  A successful call
// must give a real mA x L array (no columns for L < 1); when the part of A
// and B that is read is finite and moderate, C is finite and close to the
// exact product A(:, 1:mB) * B(:, 1:L).
#include "fuzz_dense.h"

using namespace ggfuzz;

namespace {

Call decode(Source &s) {
  Call call;
  call.entry = "truncated_product";
  call.names = {"A", "B", "L", "C"};
  const int nrhs = pickCount(s, {3});
  call.nlhs = pickNlhs(s);
  Arg L = makeScalar(s, Role::Columns);
  const std::size_t cols = std::isfinite(L.scalar()) && L.scalar() >= 0 && L.scalar() < 64
                               ? static_cast<std::size_t>(L.scalar()) : 3;
  std::size_t mA = pickDim(s), mB = pickDim(s);
  std::size_t nA = nearCount(s, mB), nB = nearCount(s, cols);
  maybeHuge(s, mA, nA);
  maybeHuge(s, mB, nB);
  Arg A = makeArray(s, Role::Sample, mA, nA, 4);
  Arg B = makeArray(s, Role::Sample, mB, nB, 4);
  call.args = {A, B, L};
  while (static_cast<int>(call.args.size()) < nrhs) call.args.push_back(makeAny(s));
  call.args.resize(nrhs);
  pickHostFault(s, call, {});
  return call;
}

long judge(Call &call) {
  judgeOutputs(call, 1);
  if (call.args.size() < 3) {
    call.mustFail("fewer than 3 arguments");
    return 0;
  }
  judgeArgumentCount(call, 3);
  const Arg &A = call.args[0], &B = call.args[1];
  judgeDense(call, A, "A", true);
  judgeDense(call, B, "B", true);
  const long L = judgeColumns(call, call.args[2]);
  if (L > 0) {
    judgeColumnsOf(call, A, "A", static_cast<long>(B.m));
    judgeColumnsOf(call, B, "B", L);
  }
  call.judgeHostFault(false);
  return L;
}

void checkValues(const Call &call, const mxArray *C, long L) {
  const Arg &A = call.args[0], &B = call.args[1];
  const std::size_t mA = A.m, mB = B.m;
  std::vector<long double> want(mA * L), bound(mA * L);
  for (long i = 0; i < L; ++i)
    for (std::size_t k = 0; k < mA; ++k) {
      long double sum = 0, size = 0;
      for (std::size_t j = 0; j < mB; ++j) {
        const long double term = static_cast<long double>(at(A, k, j)) * at(B, j, i);
        if (!std::isfinite(at(A, k, j)) || !std::isfinite(at(B, j, i))) return;
        sum += term;
        size += std::fabs(term);
      }
      if (size > 1e300L) return;  // the double sums may overflow
      want[k + i * mA] = sum;
      bound[k + i * mA] = 1e-13L * size + 1e-300L;
    }
  requireFinite(call, C, "C", DBL_MAX);
  requireClose(call, C, "C", want, {}, bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  Source s(bytes, size);
  Call call = decode(s);
  const long L = judge(call);
  run(gg_entry_truncated_product, call, [&](const Outputs &out) {
    for (std::size_t i = 1; i < out.slot.size(); ++i)
      if (out.slot[i] != nullptr) violation(call, "output %zu was made; only C is", i);
    if (out.slot[0] == nullptr) violation(call, "no output C");
    requireShape(call, out.slot[0], "C", call.args[0].m, L, false);
    checkValues(call, out.slot[0], L);
  });
  return 0;
}
