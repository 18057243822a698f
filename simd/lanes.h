// The lane traits every vector kernel family is written against.  A vector
// unit has one header (lanes_sse2.h, lanes_avx2.h, lanes_avx512.h,
// lanes_neon.h), included only by that unit's per-unit files; it defines
// GG_UNIT_TARGET (the function attribute of the unit, empty for a baseline
// unit) and two lane types in an anonymous namespace of gg::simd, one for
// double and one for float, each with:
//
//   T, V, M               element, vector and lane-mask types
//   W                     lanes per vector
//   kSplat                copies of a value loadSplat reads (1 or 2)
//   kColumns              elements per lane that columns() transposes
//   zero(), set1(x)
//   load(p), store(p, v)  aligned to the vector; loadu / storeu unaligned
//   loadFirst(p, n)       the n < W elements at p in the low lanes, zero above
//   loadOne(p), storeOne(p, v)   element p[0] alone, lane 0
//   loadSplat(p)          the value at p (stored kSplat times) in every lane
//   mul(a, b), add(a, b)  one rounding each, a the instruction's first
//                         source operand (where both are NaN the result is a's
//                         NaN on x86); never contracted into a fused multiply-add
//   accumulate(sum, term) sum = add(term, sum), in sum's register
//   addAny(a, b)          a + b with the operands in the compiler's order (it
//                         may fold a load into either): for sums whose NaN
//                         choice the reference leaves to the compiler too
//   firstLanes(n)         mask of lanes < n; select(m, yes, no) lanewise
//   loadMasked(p, m)      the lanes of m from p (the others zero, or what p
//                         holds there where the unit has no masked load)
//   storeMasked(p, m, v, old)  the lanes of m of v to p, the others left as
//                         they are (or written back from old, which then holds
//                         what loadMasked read)
//   stream(p, v)          non-temporal store of an aligned vector (a plain
//                         store where the unit has none); streamFence()
//   columns(rows, at, out)  out[c] holds rows[l][at + c] in lane l, for
//                         c < kColumns and l < W: a transpose of W contiguous
//                         loads of kColumns elements
//
// Everything is always inlined into functions of the same unit.
#pragma once

#include <cstddef>

namespace gg::simd {

// Widest vector of any unit, in bytes: the padding slack and the alignment
// that kernel frames give their buffers.
constexpr std::size_t kWidestVector = 64;

}  // namespace gg::simd
