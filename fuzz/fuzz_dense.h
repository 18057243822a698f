// What the three dense targets share: the verdict on the column count L and
// on the arrays whose values are read, and a look at whether the part
// of an array that an entry reads is finite.
#pragma once

#include <cfloat>
#include <cmath>
#include <string>

#include "fuzz_common.h"

namespace ggfuzz {

// L: any real numeric scalar, truncated toward zero; NaN and counts outside
// the 32-bit signed range are refused; a negative count means no columns.
// Returns the column count a successful call makes (0 when refused).
inline long judgeColumns(Call &call, const Arg &a) {
  if (a.cls == Cls::Cell || a.cls == Cls::Struct) call.mustFail("L is not numeric");
  if (a.cls == Cls::Char) call.mayFail("L is a char");
  if (a.count() == 0) call.mayFail("L is empty");
  if (a.complex) call.mayFail("L is complex");
  if (a.count() > 1) call.mayFail("L has several elements");
  const double v = a.scalar();
  if (std::isnan(v)) {
    call.mustFail("L is NaN");
    return 0;
  }
  const double t = std::trunc(v);
  if (!(t <= 2147483647.0 && t >= -2147483648.0)) {
    call.mustFail("L outside the 32-bit range");
    return 0;
  }
  return t < 0 ? 0 : static_cast<long>(t);
}

// An array whose values are read: full double or single, real unless
// `complexAllowed`; a row count beyond the 32-bit range is refused when it
// sizes an output (`sizes`), and may be otherwise, as may a column count
// beyond it.
inline void judgeDense(Call &call, const Arg &a, const char *name, bool sizes,
                       bool complexAllowed = false) {
  const std::string n = name;
  judgeValues(call, a, n, complexAllowed);
  if (a.m > 2147483647u) {
    if (sizes)
      call.mustFail(n + " has more than 2^31 - 1 rows");
    else
      call.mayFail(n + " has more than 2^31 - 1 rows");
  }
  if (a.n > 2147483647u) call.mayFail(n + " has more than 2^31 - 1 columns");
}

// An array read over its first `cols` columns needs that many, unless it has
// no rows (nothing is read then, so either outcome is sound).
inline void judgeColumnsOf(Call &call, const Arg &a, const char *name, long cols) {
  if (static_cast<long>(a.n) >= cols || a.n > 2147483647u) return;
  if (a.m == 0)
    call.mayFail(std::string(name) + " has no rows and too few columns");
  else
    call.mustFail(std::string(name) + " has too few columns");
}

inline void judgeElements(Call &call, const Arg &a, const char *name, long count) {
  if (static_cast<long>(a.count()) < count)
    call.mustFail(std::string(name) + " has too few elements");
}

// Real plane element (r, c) of a column-major array.
inline double at(const Arg &a, std::size_t r, std::size_t c) { return a.re[r + c * a.m]; }

}  // namespace ggfuzz
