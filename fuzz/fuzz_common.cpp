/*
 * Decodes fuzzer bytes into a call with arguments, predicts its verdict, and checks the outcome of
 * running it. The make and pick functions draw bytes from one shared Source, so the order of reads
 * decides what an input means, and adding or moving a read changes how stored inputs decode.
 * Values come from ordinary() or special() by role, and castToClass then fits them to the array
 * class. Around the run, prepare() records live counts and installs the host behaviour, settle()
 * compares the result with the verdict and the counts, and release() destroys the arrays. A failed
 * check ends in violation(), which does not return.
 */
#include "fuzz_common.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ggfuzz {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Powers of two are exact in a double, so comparisons such as t >= kTwo31 are not blurred by
// rounding.
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo52 = 4503599627370496.0;
constexpr double kTwo53 = 9007199254740992.0;
constexpr double kTwo63 = 9223372036854775808.0;

// Small deterministic generator for the seeded fills.
struct Rng {
  // Must never be zero: shifts and xors of zero give zero, so the sequence would stick there.
  // fillValues seeds it with an odd number for that reason.
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // The shift keeps 53 bits, a range of [0, 2^53) that a double holds exactly. Dividing by 2^52
  // gives [0, 2) and subtracting 1 gives [-1, 1).
  double signedUnit() { return static_cast<double>(next() >> 11) / 4503599627370496.0 - 1.0; }
};

// Special values of each role.  A position table depends on its period n:
// the ends of the period and their neighbours, odd multiples of half a
// period near and far from the origin, magnitudes where the reduction into
// one period needs care (2^52, 2^53, the 64-bit integer range), and the
// values that are not finite.
std::vector<double> positionSpecials(double n) {
  // For n = 8, h is 4, so 3 * h is 12 and (2 * 16384 + 1) * h is 131076, each an odd multiple of
  // half a period.
  const double h = n / 2;
  return {0.0, -0.0, h, -h, std::nextafter(h, kInf), std::nextafter(h, 0.0),
          std::nextafter(-h, 0.0), std::nextafter(-h, -kInf), h - 1e-12 * n, -h - 1e-12 * n,
          h - 1e-13 * n, h * (1 - 0x1p-25), -h * (1 - 0x1p-25), h - 0x1p-20, 3 * h, -3 * h,
          (2 * 16384 + 1) * h, -(2 * 16384 + 1) * h, -(2 * 16385 + 1) * h, -(2 * 100003 + 1) * h,
          (0x1p21 + 1) * h, -(0x1p21 + 1) * h, -(0x1p40 + 1) * h, n, -n, 1e6 * n, 0x1p23 + 0.5,
          0x1p24, 0x1p24 + h, -0x1p24 - h, kTwo52, -kTwo52, kTwo52 + 1, kTwo52 + h, kTwo53,
          -kTwo53, 3 * kTwo53, 0x1p60, -0x1p60, 1e18, kTwo63, -kTwo63, 0x1p64, 1e19 * n, 1e300,
          -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, -5e-324, kNaN, kInf, -kInf};
}

// Several entries matter for single arrays: 3.5e38 exceeds FLT_MAX and becomes Inf in castToClass,
// 1e-50 rounds to zero as a float, and 1e-45 rounds to the smallest subnormal float.
const std::vector<double> kSampleSpecials = {
    0.0, -0.0, 1.0, -1.0, 1e-310, -1e-310, 5e-324, 1e-45, 1e-50, 1e30, -1e30, FLT_MAX,
    3.5e38, 1e200, 1e300, DBL_MAX, -DBL_MAX, 1e-300, kNaN, kInf, -kInf};

// Covers both ends of [-1, 1] and the first double beyond 1. The square of 1e150 is still finite,
// while that of 1e300 overflows.
const std::vector<double> kPointSpecials = {
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5, std::nextafter(1.0, 2.0), 2.0, -2.0, 1e3, -1e3, 1e10,
    1e150, 1e300, -1e300, DBL_MAX, 5e-324, kNaN, kInf, -kInf};

// Sizes of a transform: degenerate and fractional ones, and magnitudes
// that must be refused (every one of them is at least 2^29, so that no
// valid pair of sizes makes a grid too large to allocate in a fuzz run).
const std::vector<double> kSizeSpecials = {
    0.0, -0.0, -1.0, 0.5, 0.999, 1.0, 1.5, 2.0, 3.0, 5.5, 16.7, kNaN, kInf, -kInf, 0x1p29,
    0x1p30, 1073741823.0, 1073741824.0, kTwo31 - 1, kTwo31, kTwo32, kTwo32 + 8, 1e10, 1e300,
    DBL_MAX, -DBL_MAX, -kTwo31, 5e-324};

// Column counts of the dense plug-ins: truncation toward zero, negative
// counts (an empty result), and values outside the 32-bit range, including
// ones that wrap to small counts when narrowed carelessly.  No entry here
// truncates to a large valid count.
const std::vector<double> kColumnSpecials = {
    0.0, -0.0, -1.0, -0.7, 0.7, 1.0, 2.9, -2.9, 5.0, kNaN, kInf, -kInf, kTwo31, kTwo31 + 0.5,
    kTwo32, kTwo32 + 1, -kTwo31 - 1, -kTwo32 + 1, 1e10, 1e19, 1e300, DBL_MAX, -DBL_MAX,
    -kTwo31, -1e9, 5e-324};

// Tolerances: the default and the precision switch at 1e-7 and its
// neighbours, coarse ones, the ends of (0, 10) and beyond.
const std::vector<double> kTolSpecials = {
    1e-12, 1e-8, 1e-7, std::nextafter(1e-7, 0.0), std::nextafter(1e-7, 1.0), 9.9999e-8,
    1.00001e-7, 1e-5, 1e-2, 1.0, 9.99, std::nextafter(10.0, 0.0), 10.0, 10.0001, 0.0, -0.0,
    -1e-7, kNaN, kInf, -kInf, 1e-320, 5e-324, 1e-300, 1e-30, 1e-16};

// ordinary() indexes this with raw % 8, so the length and that modulus have to change together.
const double kTolOrdinary[] = {1e-12, 1e-9, 1e-8, 1e-7, 1e-5, 1e-3, 0.1, 1.0};

// Maps u in [-1, 1) to an unremarkable value of the role. Only tolerances use raw, because they
// are picked from a list and not scaled from u.
double ordinary(Role role, double u, std::uint32_t raw, double period) {
  switch (role) {
    // Reaches one and a half periods to either side, so many positions lie outside the base period
    // and need reducing.
    case Role::Position: return u * 1.5 * period;
    case Role::Sample: return u;
    case Role::Point: return u;
    // Gives whole sizes from 1 to 49. The top value needs u = -1, since fabs(u) is below 1
    // otherwise.
    case Role::Size: return 1.0 + std::floor(std::fabs(u) * 48.0);
    case Role::Columns: return std::floor(std::fabs(u) * 24.0);
    case Role::Tolerance: return kTolOrdinary[raw % 8];
  }
  return 0.0;
}

// The index wraps at the table length, so any value is accepted and tables can grow freely, though
// growth changes which entry a given byte selects.
double special(Role role, unsigned index, double period) {
  switch (role) {
    case Role::Position: {
      const std::vector<double> t = positionSpecials(period);
      return t[index % t.size()];
    }
    case Role::Sample: return kSampleSpecials[index % kSampleSpecials.size()];
    case Role::Point: return kPointSpecials[index % kPointSpecials.size()];
    case Role::Size: return kSizeSpecials[index % kSizeSpecials.size()];
    case Role::Columns: return kColumnSpecials[index % kColumnSpecials.size()];
    case Role::Tolerance: return kTolSpecials[index % kTolSpecials.size()];
  }
  return 0.0;
}

mxClassID classId(Cls c) {
  switch (c) {
    case Cls::Double: return mxDOUBLE_CLASS;
    case Cls::Single: return mxSINGLE_CLASS;
    case Cls::Int32: return mxINT32_CLASS;
    case Cls::Logical: return mxLOGICAL_CLASS;
    case Cls::Char: return mxCHAR_CLASS;
    case Cls::Cell: return mxCELL_CLASS;
    case Cls::Struct: return mxSTRUCT_CLASS;
    // Sparse has no class of its own in the MATLAB API. It is a double array with a separate
    // sparse flag, which prepare() passes alongside this id.
    case Cls::Sparse: return mxDOUBLE_CLASS;
  }
  return mxUNKNOWN_CLASS;
}

bool canBeComplex(Cls c) {
  return c == Cls::Double || c == Cls::Single || c == Cls::Int32 || c == Cls::Sparse;
}

void appendf(std::string &out, const char *format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts its output to the buffer, so one call adds at most 255 characters. Text of
  // unbounded length is better appended to the string directly.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

}  // namespace

const char *clsName(Cls c) {
  switch (c) {
    case Cls::Double: return "double";
    case Cls::Single: return "single";
    case Cls::Int32: return "int32";
    case Cls::Logical: return "logical";
    case Cls::Char: return "char";
    case Cls::Cell: return "cell";
    case Cls::Struct: return "struct";
    case Cls::Sparse: return "sparse";
  }
  return "?";
}

Cls pickClass(Source &s) {
  const unsigned b = s.byte();
  // 216 of the 256 byte values give Double. The other 40 are spread evenly, five for each entry of
  // the list, whose last entry is Double again.
  if (b < 216) return Cls::Double;
  static const Cls others[] = {Cls::Single, Cls::Int32, Cls::Logical, Cls::Char,
                               Cls::Cell,   Cls::Struct, Cls::Sparse, Cls::Double};
  return others[(b - 216) % 8];
}

double pickValue(Source &s, Role role, double period) {
  const unsigned kind = s.byte();
  if (kind < 160) {
    const std::uint32_t raw = s.u16();
    // Reading the 16 bits as signed gives a value in [-1, 1). For example, raw 0x4000 gives 0.5,
    // which becomes 6 for a position of period 8, and raw 0x8000 gives -1.
    return ordinary(role, static_cast<std::int16_t>(raw) / 32768.0, raw, period);
  }
  return special(role, s.byte(), period);
}

// Needs cls, m, n and complex to be set already: they fix the plane sizes, whether imaginary
// values are drawn, and the final cast.
void fillValues(Source &s, Arg &a, Role role, double period) {
  const std::size_t count = a.count();
  a.re.assign(count, 0.0);
  a.im.assign(a.complex ? count : 0, 0.0);
  // 0..127 element by element, 128..175 seeded ordinary values, 176..207
  // one repeated value, 208..255 seeded values mixed with special ones.
  const unsigned mode = s.byte();
  if (mode < 128) {
    for (std::size_t i = 0; i < count; ++i) {
      a.re[i] = pickValue(s, role, period);
      if (a.complex) a.im[i] = pickValue(s, role, period);
    }
  } else if (mode >= 176 && mode < 208) {
    // Both values are drawn even for a real array, so the number of bytes used here does not
    // depend on a.complex.
    const double re = pickValue(s, role, period), im = pickValue(s, role, period);
    for (std::size_t i = 0; i < count; ++i) {
      a.re[i] = re;
      if (a.complex) a.im[i] = im;
    }
  } else {
    // Setting the lowest bit keeps the state non-zero whatever the four bytes are, including the
    // zero read from exhausted input.
    Rng rng{(std::uint64_t{s.u32()} << 1) | 1};
    const bool specials = mode >= 208;
    auto next = [&]() {
      // The generator is advanced for this test only in the mixed mode, where about one element in
      // eight becomes special.
      if (specials && rng.next() % 8 == 0)
        return special(role, static_cast<unsigned>(rng.next() % 251), period);
      // Drawn in its own statement because the evaluation order of function arguments is
      // unspecified. With both draws inside the call, the same seed could fill an array
      // differently under another compiler.
      const std::uint64_t r = rng.next();
      return ordinary(role, rng.signedUnit(), static_cast<std::uint32_t>(r), period);
    };
    for (std::size_t i = 0; i < count; ++i) {
      a.re[i] = next();
      if (a.complex) a.im[i] = next();
    }
  }
  castToClass(a);
}

// The values stay stored as doubles but become ones the class can represent, so the checks see the
// numbers the entry is given. Sparse and double values pass through unchanged.
void castToClass(Arg &a) {
  auto cast = [&a](double v) {
    switch (a.cls) {
      case Cls::Single:
        if (std::isnan(v)) return v;
        // Tested before the narrowing cast, because converting a finite double outside float's
        // range is undefined behaviour.
        if (std::fabs(v) > FLT_MAX) return std::copysign(kInf, v);
        return static_cast<double>(static_cast<float>(v));
      case Cls::Int32: {
        // Out-of-range values become the most negative count (an empty
        // result where a count is read), never a huge valid one.
        if (std::isnan(v)) return 0.0;
        const double t = std::trunc(v);
        // The lower bound is itself allowed: -2^31 fits in 32 bits and 2^31 does not. So 1e10 and
        // -1e10 both become -2147483648, while -2.9 becomes -2.
        return (t >= kTwo31 || t < -kTwo31) ? -kTwo31 : t;
      }
      case Cls::Logical: return v != 0.0 ? 1.0 : 0.0;
      // For example, -130.5 truncates to -130 and gives 2. NaN and infinities have no remainder to
      // take, so they get the fixed code 65.
      case Cls::Char: return std::isfinite(v) ? std::fmod(std::fabs(std::trunc(v)), 128.0) : 65.0;
      case Cls::Cell:
      case Cls::Struct: return 0.0;
      default: return v;
    }
  };
  for (double &v : a.re) v = cast(v);
  // Only dense double arrays get their imaginary plane filled.
  for (double &v : a.im) v = a.cls == Cls::Double ? cast(v) : 0.0;
}

Arg makeArray(Source &s, Role role, std::size_t m, std::size_t n, unsigned complexOneIn,
              double period) {
  Arg a;
  a.cls = pickClass(s);
  a.m = m;
  a.n = n;
  // With complexOneIn at 0 or 1, or a class without an imaginary part, the answer is fixed and no
  // byte is read. Otherwise only a remainder of 1 means complex, so exhausted input, which reads
  // as 0, gives a real array.
  a.complex = complexOneIn > 0 && canBeComplex(a.cls) &&
              (complexOneIn == 1 || s.below(complexOneIn) == 1);
  fillValues(s, a, role, period);
  return a;
}

Arg makeScalar(Source &s, Role role, double period) {
  const unsigned b = s.byte();
  // 232 of 256 bytes give 1 x 1, and the remaining 24 are split evenly between empty, 1 x 2 and 2
  // x 2.
  const Shape shape = b < 232 ? Shape{1, 1} : b < 240 ? Shape{0, 0} : b < 248 ? Shape{1, 2} : Shape{2, 2};
  return makeArray(s, role, shape.m, shape.n, 8, period);
}

Arg makeAny(Source &s) {
  // Each dimension is 0 to 3, so empty arrays turn up often.
  const std::size_t m = s.below(4), n = s.below(4);
  return makeArray(s, static_cast<Role>(s.below(6)), m, n, 2);
}

Shape pickShape(Source &s, std::size_t count) {
  const unsigned b = s.byte();
  if (b < 160) return {count, 1};
  if (b < 200) return {1, count};
  if (b < 236) {
    // Zero has no list of divisors to choose from, so an empty shape with 0 to 4 columns is
    // returned instead.
    if (count == 0) return {0, static_cast<std::size_t>(b % 5)};
    std::vector<std::size_t> divisors;
    for (std::size_t d = 1; d <= count; ++d)
      if (count % d == 0) divisors.push_back(d);
    // The list holds at least the divisor 1 because count is positive here, so the modulus is
    // never zero. For count = 12 the divisors are 1, 2, 3, 4, 6 and 12, and a byte of 9 picks
    // index 3, giving 4 x 3.
    const std::size_t d = divisors[s.byte() % divisors.size()];
    return {d, count / d};
  }
  if (count == 0) {
    // Empty arrays whose other dimension leaves the 32-bit range.
    static const std::size_t huge[] = {std::size_t{1} << 31, (std::size_t{1} << 32) + 3,
                                       std::size_t{1} << 33, (std::size_t{1} << 40) + 1};
    const std::size_t big = huge[b % 4];
    // The low two bits pick the size and the next bit its side: b = 236 gives 0 x 2^31, and b =
    // 241 gives (2^32 + 3) x 0. The element count stays zero, so no storage for values is needed.
    return (b & 4) ? Shape{0, big} : Shape{big, 0};
  }
  return {count, 1};
}

std::size_t pickDim(Source &s) {
  const unsigned b = s.byte();
  // The first branch gives 0 to 16. In the second, b % 48 runs from 0 to 47, giving 17 to 64.
  return b < 192 ? b % 17 : 17 + b % 48;
}

int pickDelta(Source &s) {
  const unsigned b = s.byte();
  if (b < 200) return 0;
  if (b < 230) return 1 + static_cast<int>(b % 3);
  return -1 - static_cast<int>(b % 3);
}

std::size_t nearCount(Source &s, std::size_t count) {
  const int delta = pickDelta(s);
  // A deficit larger than count would wrap the unsigned sum to a huge number, so it turns into a
  // surplus of one: count = 2 with delta = -3 gives 3. The result still differs from count.
  if (delta < 0 && static_cast<std::size_t>(-delta) > count) return count + 1;
  return count + delta;
}

int pickCount(Source &s, std::initializer_list<int> usual) {
  const unsigned b = s.byte();
  // The list must not be empty, since its size is the modulus. Its first entry is what exhausted
  // input selects, so the plainest count belongs there.
  if (b < 224) return usual.begin()[b % usual.size()];
  return static_cast<int>((b - 224) % 9);
}

int pickNlhs(Source &s, int usual) {
  const unsigned b = s.byte();
  return b < 208 ? usual : static_cast<int>((b - 208) % 4);
}

// Changes only the dimensions, so it has to run before values are filled for that shape.
void maybeHuge(Source &s, std::size_t &m, std::size_t &n) {
  const unsigned b = s.byte();
  if (b < 248) return;
  // The low two bits give 2^31, 2^32 + 1, 3 * 2^31 + 2 or 2^33 + 3. For example, b = 253 has low
  // bits 1 and bit 4 set, giving 0 x (2^32 + 1).
  const std::size_t big = (std::size_t{1} << 31) + (b & 3) * ((std::size_t{1} << 31) + 1);
  m = (b & 4) ? 0 : big;
  n = (b & 4) ? big : 0;
}

void pickHostFault(Source &s, Call &call,
                   std::initializer_list<std::pair<const char *, int>> hostCalls) {
  using Misdeed = standin::Behaviour::Misdeed;
  static const Misdeed misdeeds[] = {Misdeed::Raise,  Misdeed::Reshape, Misdeed::Single,
                                     Misdeed::Empty,  Misdeed::Status,  Misdeed::Nothing,
                                     Misdeed::Reshape};
  const unsigned b = s.byte();
  if (b < 200) return;
  // Added once any fault is chosen, because settle() rejects an error message that contains none
  // of the call's names.
  call.names.push_back("out of memory");
  const unsigned v = b - 200;  // 0 .. 55
  // Without host calls to disturb, all 56 values go to allocation failures. The ordinal runs from
  // 1 to 16, as 0 means that no allocation fails.
  if (v < 16 || hostCalls.size() == 0) {
    call.host.failAllocation = v % 16 + 1;
    return;
  }
  const unsigned f = v - 16;  // 0 .. 39
  // The remainder picks the host call and the quotient the misdeed. With two host calls, b = 219
  // gives f = 3, so the second call is chosen and m = 1 reshapes its result to 1 x 2.
  const auto &[function, occurrence] = hostCalls.begin()[f % hostCalls.size()];
  const unsigned m = static_cast<unsigned>(f / hostCalls.size()) % 7;
  // Shapes no result can have: a grid has an even row count, and an order
  // vector of two zeros is no permutation.
  call.host.hostFault = standin::Behaviour::HostFault{
      function, occurrence, misdeeds[m],
      m == 1 ? std::vector<std::size_t>{1, 2} : std::vector<std::size_t>{3, 1, 2}};
  call.names.push_back(function);
}

// Adds to the verdict already reached from the arguments. It reads the host settings, so it
// belongs after pickHostFault.
void Call::judgeHostFault(bool reachesHost) {
  using Misdeed = standin::Behaviour::Misdeed;
  if (host.failAllocation > 0) mayFail("an allocation fails");
  if (!host.hostFault || !reachesHost) return;
  // [] is a valid order vector when there are no points.
  if (host.hostFault->misdeed == Misdeed::Empty && host.hostFault->function == "sort")
    mayFail("sort returns []");
  else
    mustFail(host.hostFault->function + " misbehaves");
}

// Verdicts only get stricter, so the judging functions can run in any order. Reasons accumulate: a
// complex L followed by a NaN one reads "may fail: L is complex; must fail: L is NaN".
void Call::mustFail(const std::string &reason) {
  expect = Expect::Failure;
  why += (why.empty() ? "" : "; ") + ("must fail: " + reason);
}

void Call::mayFail(const std::string &reason) {
  if (expect == Expect::Success) expect = Expect::Either;
  why += (why.empty() ? "" : "; ") + ("may fail: " + reason);
}

std::string Call::describe() const {
  std::string out;
  appendf(out, "%s, nlhs = %d, nrhs = %zu\n", entry, nlhs, args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Arg &a = args[i];
    appendf(out, "  arg %zu: %s %zu x %zu%s", i, clsName(a.cls), a.m, a.n,
            a.complex ? " complex" : "");
    // At most eight elements are printed, to keep reports of large arrays short. The planes must
    // already hold count() values, as they are indexed without a check.
    const std::size_t shown = a.count() < 8 ? a.count() : 8;
    for (std::size_t k = 0; k < shown; ++k) {
      appendf(out, "%s%.17g", k == 0 ? " [" : ", ", a.re[k]);
      if (a.complex) appendf(out, "%+.17gi", a.im[k]);
    }
    if (a.count() > shown) appendf(out, ", ... (%zu more)", a.count() - shown);
    out += shown > 0 ? "]\n" : "\n";
  }
  if (host.dropZeroImaginary) out += "  host: drops all-zero imaginary planes\n";
  if (host.sortFault) appendf(out, "  host: faulty sort (%s)\n", host.sortFault->c_str());
  if (host.failAllocation > 0)
    appendf(out, "  host: allocation %ld of the call fails\n", host.failAllocation);
  if (host.hostFault) {
    // Indexed by the numeric value of the misdeed, so the texts must stay in the order of the
    // enumerators.
    static const char *misdeeds[] = {"raises an error", "returns another shape",
                                     "returns class single", "returns []",
                                     "returns a failure status", "returns nothing"};
    std::string dims;
    for (std::size_t d : host.hostFault->dims) dims += (dims.empty() ? " " : " x ") + std::to_string(d);
    appendf(out, "  host: %s call %d %s%s\n", host.hostFault->function.c_str(),
            host.hostFault->occurrence, misdeeds[static_cast<int>(host.hostFault->misdeed)],
            host.hostFault->misdeed == standin::Behaviour::Misdeed::Reshape ? dims.c_str() : "");
  }
  appendf(out, "  expected: %s%s%s\n",
          expect == Expect::Success ? "success" : expect == Expect::Failure ? "an error" : "either",
          why.empty() ? "" : " -- ", why.c_str());
  return out;
}

void violation(const Call &call, const char *format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "\n*** check failed: %s\n%s", message, call.describe().c_str());
  // Flushed explicitly because abort() need not write out buffered streams, and the report would
  // be lost.
  std::fflush(stderr);
  std::abort();
}

void requireShape(const Call &call, const mxArray *a, const char *what, std::size_t m,
                  std::size_t n, std::optional<bool> complex) {
  // A sparse double array also counts as double for mxIsDouble, so sparsity needs its own test.
  if (!mxIsDouble(a) || mxIsSparse(a)) violation(call, "%s is not a dense double array", what);
  if (mxGetM(a) != m || mxGetN(a) != n)
    violation(call, "%s is %zu x %zu, expected %zu x %zu", what, mxGetM(a), mxGetN(a), m, n);
  // An empty optional accepts either kind. This tests the optional, not its value, so a stored
  // false still demands a real array.
  if (complex && mxIsComplex(a) != *complex)
    violation(call, "%s is %s, expected %s", what, mxIsComplex(a) ? "complex" : "real",
              *complex ? "complex" : "real");
}

void requireFinite(const Call &call, const mxArray *a, const char *what, double limit) {
  const std::size_t count = mxGetM(a) * mxGetN(a);
  const double *planes[2] = {mxGetPr(a), mxGetPi(a)};
  for (int p = 0; p < 2; ++p) {
    if (planes[p] == nullptr) continue;
    // The negated comparison also catches NaN, which compares false with everything. The limit has
    // to be finite for infinities to be rejected.
    for (std::size_t i = 0; i < count; ++i)
      if (!(std::fabs(planes[p][i]) <= limit))
        violation(call, "%s has %s part %.17g at element %zu (limit %g)", what,
                  p == 0 ? "real" : "imaginary", planes[p][i], i, limit);
  }
}

// wantRe and bound need an entry for every element of a, so the shape should be checked first. An
// empty wantIm stands for zeros, as does a missing imaginary plane in a.
void requireClose(const Call &call, const mxArray *a, const char *what,
                  const std::vector<long double> &wantRe, const std::vector<long double> &wantIm,
                  const std::vector<long double> &bound) {
  const std::size_t count = mxGetM(a) * mxGetN(a);
  const double *re = mxGetPr(a);
  const double *im = mxGetPi(a);
  for (std::size_t i = 0; i < count; ++i) {
    const long double dr = re[i] - wantRe[i];
    const long double di = (im != nullptr ? im[i] : 0.0) - (wantIm.empty() ? 0.0L : wantIm[i]);
    const long double err = std::sqrt(dr * dr + di * di);
    // A NaN error fails here too. Expected values must therefore be finite: two equal infinities
    // subtract to NaN and would be reported as a mismatch.
    if (!(err <= bound[i]))
      violation(call, "%s element %zu is %.17g%+.17gi, expected %.17Lg%+.17Lgi (error %Lg, bound %Lg)",
                what, i, re[i], im != nullptr ? im[i] : 0.0, wantRe[i],
                wantIm.empty() ? 0.0L : wantIm[i], err, bound[i]);
  }
}

double maxAbs(const std::vector<double> &v, std::size_t count) {
  double m = 0.0;
  for (std::size_t i = 0; i < count && i < v.size(); ++i) {
    const double a = std::fabs(v[i]);
    // NaN fails the comparison and is turned into Inf, which then stays the maximum. So 1, -3,
    // NaN, 2 steps through 1, 3, Inf, Inf, and no elements at all give 0.
    if (!(a <= m)) m = std::isnan(a) ? kInf : a;
  }
  return m;
}

namespace detail {

Prepared prepare(const Call &call) {
  static const bool describe = std::getenv("GGFUZZ_DESCRIBE") != nullptr;
  if (describe) std::fprintf(stderr, "%s", call.describe().c_str());
  Prepared p;
  // Taken before any input is created, so that release() can expect exactly this count once inputs
  // and outputs are gone.
  p.liveBefore = standin::liveArrays();
  p.blocksBefore = standin::liveBlocks();
  for (const Arg &a : call.args) {
    mxArray *x = standin::createArray(classId(a.cls), a.m, a.n, a.complex, a.cls == Cls::Sparse);
    // The vectors of an empty array may have a null data pointer, which memcpy must not be given
    // even for zero bytes.
    if (a.count() > 0) {
      std::memcpy(standin::values(x), a.re.data(), a.count() * sizeof(double));
      // castToClass zeroes the imaginary values of the other classes, so only dense doubles have
      // any to copy.
      if (a.complex && a.cls == Cls::Double)
        std::memcpy(mxGetPi(x), a.im.data(), a.count() * sizeof(double));
    }
    p.inputs.push_back(x);
  }
  // Exactly as many slots as the host offers, so that a read or write past
  // either list is caught by the address sanitizer.
  p.prhs = new const mxArray *[call.args.size()];
  for (std::size_t i = 0; i < call.args.size(); ++i) p.prhs[i] = p.inputs[i];
  // A MEX function may set plhs[0] even when nlhs is 0, so there is always at least one slot.
  p.slots = call.nlhs > 1 ? call.nlhs : 1;
  p.plhs = new mxArray *[p.slots];
  // Installed last, so that the chosen faults apply to the entry's run and not to building its
  // arguments.
  standin::behaviour() = call.host;
  return p;
}

std::optional<Outputs> settle(const Call &call, Prepared &p,
                              const std::optional<std::string> &error) {
  // Reset before anything else, so that a fault meant for the entry does not carry over into the
  // cleanup or the next call.
  standin::behaviour() = standin::Behaviour{};
  const long inputsAlive = p.liveBefore + static_cast<long>(p.inputs.size());
  if (error) {
    const std::string &m = *error;
    if (m.empty()) violation(call, "empty error message");
    if (m.rfind("stand-in host", 0) == 0)
      violation(call, "the entry misused the host: \"%s\"", m.c_str());
    bool named = false;
    // One match is enough. A call with an empty names list therefore rejects every error, even an
    // expected one.
    for (const std::string &n : call.names) named = named || m.find(n) != std::string::npos;
    if (!named) violation(call, "error message names no argument: \"%s\"", m.c_str());
    if (call.expect == Expect::Success) violation(call, "unexpected error: \"%s\"", m.c_str());
    if (standin::liveArrays() != inputsAlive)
      violation(call, "error left %ld arrays alive besides the inputs",
                standin::liveArrays() - inputsAlive);
    const standin::CallRecord &r = standin::lastCall();
    // Arrays or blocks reclaimed by the host count against the entry only when it raised the error
    // itself. An error raised inside a host call gives it no chance to release them first.
    if (!r.hostRaised && r.reclaimedArrays + r.reclaimedBlocks > 0)
      violation(call, "the entry raised its error holding %ld arrays and %ld host blocks",
                r.reclaimedArrays, r.reclaimedBlocks);
    if (standin::liveBlocks() != p.blocksBefore)
      violation(call, "error left %ld host blocks alive", standin::liveBlocks() - p.blocksBefore);
    // An empty result makes run() skip the target's own check but still call release().
    return std::nullopt;
  }
  if (call.expect == Expect::Failure) violation(call, "the call succeeded but must fail");
  Outputs out;
  long made = 0;
  for (int i = 0; i < p.slots; ++i) {
    out.slot.push_back(p.plhs[i]);
    made += p.plhs[i] != nullptr;
  }
  // Each filled slot must hold a new array of its own. With two inputs and nothing else alive,
  // returning one of them in slot 0 leaves 2 alive where 3 are expected, and one array placed in
  // two slots fails in the same way.
  if (standin::liveArrays() != inputsAlive + made)
    violation(call, "%ld arrays alive besides the inputs, but %ld returned",
              standin::liveArrays() - inputsAlive, made);
  if (standin::liveBlocks() != p.blocksBefore)
    violation(call, "%ld host blocks left alive", standin::liveBlocks() - p.blocksBefore);
  return out;
}

// Must come after the target's check, because the pointers in Outputs refer to the arrays
// destroyed here.
void release(const Call &call, Prepared &p) {
  for (int i = 0; i < p.slots; ++i) mxDestroyArray(p.plhs[i]);
  for (mxArray *x : p.inputs) mxDestroyArray(x);
  delete[] p.plhs;
  delete[] p.prhs;
  if (standin::liveArrays() != p.liveBefore)
    violation(call, "%ld arrays alive after the inputs and outputs were destroyed",
              standin::liveArrays() - p.liveBefore);
}

}  // namespace detail
}  // namespace ggfuzz
