// What the fuzz targets share: turning the fuzzer's bytes into an argument
// list for the stand-in host, running an entry on it, and the checks every
// run must pass (a clear error, or outputs of the documented shape with
// finite values where the inputs allow them, and nothing left alive but the
// outputs).  A failed check prints the decoded call and aborts, so that the
// fuzzer records the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "standin/entries.h"
#include "standin/standin.h"

namespace ggfuzz {

// Reads choices from the fuzzer's bytes.  Once they run out every read
// gives 0, and 0 always selects the ordinary choice (the documented
// argument count, a dense double array, an ordinary value), so short inputs
// decode to well-formed calls.
class Source {
 public:
  Source(const std::uint8_t *data, std::size_t size) : p_(data), n_(size) {}
  unsigned byte() { return n_ > 0 ? (--n_, *p_++) : 0u; }
  unsigned below(unsigned n) { return byte() % n; }  // n <= 256
  unsigned u16() { return byte() | (byte() << 8); }
  std::uint32_t u32() { return u16() | (std::uint32_t{u16()} << 16); }
  // A value in [-1, 1) with 0 for exhausted input.
  double signedUnit() { return static_cast<std::int16_t>(u16()) / 32768.0; }

 private:
  const std::uint8_t *p_;
  std::size_t n_;
};

// Host array classes the decoder produces.
enum class Cls { Double, Single, Int32, Logical, Char, Cell, Struct, Sparse };
const char *clsName(Cls c);

// What a value stands for, which selects its table of ordinary and special
// values.
enum class Role {
  Position,   // a coordinate of period `period`
  Sample,     // a data value or matrix element
  Point,      // a Legendre point (ordinary values in [-1, 1], some beyond)
  Size,       // N1 / N2 of the adjoint
  Columns,    // the column count L of a dense plug-in
  Tolerance,  // tol of a transform
};

// One argument as the decoder built it: values are kept so that the checks
// can look at what the entry read.  Sizes may be huge when the other size is
// zero (an empty array whose row count leaves the 32-bit range).
struct Arg {
  Cls cls = Cls::Double;
  std::size_t m = 0, n = 0;
  bool complex = false;
  std::vector<double> re, im;  // m*n values (im empty when real)

  std::size_t count() const { return m * n; }
  // An array whose values an entry reads: full double or single.
  bool readable() const { return cls == Cls::Double || cls == Cls::Single; }
  // A nonzero imaginary part somewhere.
  bool complexValued() const {
    for (double v : im)
      if (v != 0.0) return true;
    return false;
  }
  // The value a host reads with mxGetScalar (0 for an empty array).
  double scalar() const { return re.empty() ? 0.0 : re[0]; }
};

// Picks a class: a dense double array unless the byte says otherwise.
Cls pickClass(Source &s);
// A value of the given role; `period` is the transform size for positions.
double pickValue(Source &s, Role role, double period = 8.0);
// Fills re (and im when complex) with values of the role.  The first byte
// chooses how: element by element from the input, a seeded pseudo-random
// fill, one repeated value, or a pseudo-random fill sprinkled with special
// values.
void fillValues(Source &s, Arg &a, Role role, double period = 8.0);
// Casts the values to what the class can hold (float rounding, 32-bit
// integer saturation into a safe range, 0/1 for logical, 0..127 for char).
void castToClass(Arg &a);

// An array of the role with the given shape; the class is picked, and
// complexity too when `complexOneIn` > 0 (1 in complexOneIn is complex).
Arg makeArray(Source &s, Role role, std::size_t m, std::size_t n, unsigned complexOneIn,
              double period = 8.0);
// An argument read by value: mostly 1 x 1, sometimes empty or with more
// elements (any class).
Arg makeScalar(Source &s, Role role, double period = 8.0);
// An array of random class, shape and values (for surplus arguments).
Arg makeAny(Source &s);

// A shape with `count` elements, picked among column, row and matrix forms.
struct Shape {
  std::size_t m, n;
};
Shape pickShape(Source &s, std::size_t count);
// A small dimension 0..64, mostly below 17.
std::size_t pickDim(Source &s);
// Mostly 0; sometimes a surplus of 1..3, sometimes a deficit.
int pickDelta(Source &s);
// `count` changed by pickDelta (never below zero).
std::size_t nearCount(Source &s, std::size_t count);

// The argument count: `usual` (or one of `alternatives`) for most bytes,
// otherwise any count 0..8.
int pickCount(Source &s, std::initializer_list<int> usual);
// nlhs: `usual` for most bytes, otherwise 0..3.
int pickNlhs(Source &s, int usual = 1);
// Now and then replaces m x n by an empty shape whose other dimension
// leaves the 32-bit range (2^31, 2^32 + 1, ...).
void maybeHuge(Source &s, std::size_t &m, std::size_t &n);

// One byte chooses a host fault (most bytes choose none): the n-th array
// creation or host allocation of the call fails, or one of the host calls
// the entry makes, `hostCalls` (function, occurrence within the call),
// raises an error or returns the wrong thing.  Call it once per decode,
// after the call's other choices.
struct Call;
void pickHostFault(Source &s, Call &call,
                   std::initializer_list<std::pair<const char *, int>> hostCalls);

// The verdict the decoder can give a call before it runs.
enum class Expect { Success, Failure, Either };

// A call of one entry, with what the checks need to know about it.
struct Call {
  const char *entry = "";
  int nlhs = 1;
  std::vector<Arg> args;
  // Names an error message may mention (argument names, fixed messages).
  std::vector<std::string> names;
  Expect expect = Expect::Success;
  std::string why;  // why the verdict is not Success (for the report)
  standin::Behaviour host;

  // Records that the call must fail (overrides Either).
  void mustFail(const std::string &reason);
  // Records that the entry may fail or succeed (unless already Failure).
  void mayFail(const std::string &reason);
  // The verdict the chosen host fault adds: a misbehaving host function
  // ends every call that reaches it (`reachesHost`: the call calls its host
  // functions once its arguments pass), except that [] is a valid order
  // vector for no points; a failing allocation may be beyond the last one
  // the call makes.
  void judgeHostFault(bool reachesHost);
  std::string describe() const;
};

// More outputs than the entry has are refused, with a message that says so.
inline void judgeOutputs(Call &call, int outputs) {
  if (call.nlhs <= outputs) return;
  call.mustFail("more outputs requested than the function has");
  call.names.push_back("were requested");
}

// Arguments beyond the last one an entry takes are refused.
inline void judgeArgumentCount(Call &call, std::size_t most) {
  if (call.args.size() > most) call.mustFail("more arguments than the entry takes");
  call.names.push_back("arguments were given");
}

// An array whose values an entry reads must be full double or single, and
// real unless `complexAllowed`.
inline void judgeValues(Call &call, const Arg &a, const std::string &name, bool complexAllowed) {
  if (!a.readable()) call.mustFail(name + " is " + clsName(a.cls));
  if (!complexAllowed && a.complexValued()) call.mustFail(name + " has a nonzero imaginary part");
}

// The outputs of a successful run; slot i is null when the entry left it.
struct Outputs {
  std::vector<const mxArray *> slot;
};

// Prints the call and the reason, then aborts.
[[noreturn]] void violation(const Call &call, const char *format, ...);

// Runs the entry on the call through the stand-in and applies the common
// checks; `check` (when the call succeeded) applies the entry's own checks
// to the outputs before they are destroyed.
template <typename Check>
void run(EntryFn entry, const Call &call, Check check);

// --- Checks of outputs. ---
// The array is a dense double m x n array, complex or real as required.
void requireShape(const Call &call, const mxArray *a, const char *what, std::size_t m,
                  std::size_t n, std::optional<bool> complex);
// Every element (both planes) is finite, and at most `limit` in magnitude.
void requireFinite(const Call &call, const mxArray *a, const char *what, double limit);
// |got - want| <= bound at every element (want given as re/im vectors).
void requireClose(const Call &call, const mxArray *a, const char *what,
                  const std::vector<long double> &wantRe, const std::vector<long double> &wantIm,
                  const std::vector<long double> &bound);

// Largest magnitude among the first `count` elements (NaN/Inf give Inf).
double maxAbs(const std::vector<double> &v, std::size_t count);
inline double maxAbs(const std::vector<double> &v) { return maxAbs(v, v.size()); }

// --- Implementation of run (a template so each target's check inlines). ---
namespace detail {
struct Prepared {
  std::vector<mxArray *> inputs;
  const mxArray **prhs;
  mxArray **plhs;
  int slots;
  long liveBefore;
  long blocksBefore;
};
Prepared prepare(const Call &call);
// Common checks after the call; returns the outputs of a success.
std::optional<Outputs> settle(const Call &call, Prepared &p,
                              const std::optional<std::string> &error);
void release(const Call &call, Prepared &p);
}  // namespace detail

template <typename Check>
void run(EntryFn entry, const Call &call, Check check) {
  detail::Prepared p = detail::prepare(call);
  const std::optional<std::string> error =
      standin::call(entry, call.nlhs, p.plhs, static_cast<int>(call.args.size()), p.prhs);
  std::optional<Outputs> out = detail::settle(call, p, error);
  if (out) check(*out);
  detail::release(call, p);
}

}  // namespace ggfuzz
