// Argument reading of every entry through the stand-in host: error
// identifiers, classes checked before anything is counted, refusal of
// complex values where only real ones are read, single arguments giving the
// bits of the double call, and warnings issued once per module load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "bits.h"
#include "direct_sums.h"
#include "host/binding.h"

using namespace ggtest;

namespace {

using Inputs = std::function<std::vector<mxArray *>()>;

// The length of v becomes the row count, so col({1}) is 1 x 1 and col({6, 6}) is 2 x 1. The sizes
// quoted in the expected messages follow from this.
mxArray *col(std::vector<double> v) { return matrix(v.size(), 1, v); }

// The last two flags ask for a real, sparse array. Dimensions are passed on as given, which lets a
// case use 2^33 x 2^31, whose product 2^64 wraps to 0 in 64-bit arithmetic.
mxArray *sparseOf(std::size_t m, std::size_t n) {
  return standin::createArray(mxDOUBLE_CLASS, m, n, false, true);
}

// Valid inputs of each entry.
std::vector<mxArray *> adjointArgs() {
  // Two points with two samples, N1 = 8 and N2 = 6, tol left out. The error cases address these by
  // slot (0 = xi1, 1 = xi2, 2 = data, 3 = N1, 4 = N2), so reordering or adding arguments shifts
  // what they spoil.
  return {col({0.1, 0.2}), col({0.3, -0.4}), col({1, 2}), scalar(8), scalar(6)};
}
std::vector<mxArray *> forwardArgs() {
  // Slots are xi1, xi2, data. The grid size is not an argument here: the 2 x 2 data sets it, and
  // the expected messages quote that size. A fourth value pushed onto this list is read as tol.
  return {col({0.1, 0.2}), col({0.3, -0.4}), matrix(2, 2, {1, 2, 3, 4})};
}
std::vector<mxArray *> pairedArgs() {
  // Slots are A, B, P, L, w, c. The sizes have to fit each other, so a case that spoils one slot
  // meets no other complaint first.
  return {matrix(2, 2, {1, 2, 3, 4}), matrix(1, 2, {5, 6}), matrix(2, 2, {1, 0, 0, 1}),
          scalar(2), col({1, 2}), col({1, 1})};
}
std::vector<mxArray *> legendreArgs() { return {col({-0.5, 0.5}), scalar(3)}; }
std::vector<mxArray *> productArgs() {
  // Both matrices have two columns and L = 2. The "B too narrow" case relies on this: raising L to
  // 3 is enough to exceed the columns of B.
  return {matrix(2, 2, {1, 2, 3, 4}), matrix(2, 2, {1, 0, 0, 1}), scalar(2)};
}

// args with slot replaced by a (a null a drops the last argument).
std::vector<mxArray *> with(std::vector<mxArray *> args, std::size_t slot, mxArray *a) {
  // The array being replaced is released here because nobody else holds it once its slot is
  // overwritten. Without this the live-array counts compared around each run would not balance.
  // slot must be a valid index.
  mxDestroyArray(args[slot]);
  // The erase takes out the slot itself and moves later arguments down by one. The callers pass
  // the final slot (4 of the adjoint's five, 1 of legendre_table's two), so the remaining
  // arguments keep their meaning.
  if (a == nullptr)
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(slot));
  else
    args[slot] = a;
  // The vector holds bare pointers, so the caller takes over the arrays with it. Calls can be
  // chained by feeding the result back in, as the cases that spoil two slots do.
  return args;
}

// Ties an entry function to the module name its identifiers and messages must carry, so one loop
// can check several entries without a name being repeated per case.
struct Named {
  const char *module;
  EntryFn entry;
  // Read by the "-info" test alone, to ask which vector path and reason the text should state for
  // this entry.
  gg::simd::Family family;
};
using gg::simd::Family;
const Named kAdjoint{"nufft2_adjoint", gg_entry_nufft2_adjoint, Family::spread};
const Named kForward{"nufft2_forward", gg_entry_nufft2_forward, Family::interp};
const Named kPaired{"paired_products", gg_entry_paired_products, Family::dense};
const Named kLegendre{"legendre_table", gg_entry_legendre_table, Family::dense};
const Named kProduct{"truncated_product", gg_entry_truncated_product, Family::dense};

// One refused call and what it must report. The identifier is compared whole, the message by
// substring, so a row may quote just the part that matters to it.
struct ErrorCase {
  const char *what;
  Named entry;
  // A builder instead of ready arrays: the arrays come into being inside the test, after the live
  // counts are taken, and not during static initialisation of the table.
  Inputs inputs;
  int nlhs;
  const char *kind;     // the identifier is gaussgrid:<module>:<kind>
  const char *message;  // part of the message
};

// Huge sparse arrays: their element count overflows a 64-bit product.
constexpr std::size_t kHugeRows = std::size_t{1} << 33, kHugeCols = std::size_t{1} << 31;

// Rows start from a valid argument set and spoil as little as the error needs, so the reported
// kind can be traced to that change. When an entry's checks change order, rows with two spoiled
// slots are the ones to look at first.
const ErrorCase kErrors[] = {
    {"two outputs", kAdjoint, adjointArgs, 2, "tooManyOutputs",
     "2 outputs were requested, but there is only one: F = nufft2_adjoint(xi1, xi2, data, N1, "
     "N2 [, tol])"},
    {"three outputs", kPaired, pairedArgs, 3, "tooManyOutputs",
     "3 outputs were requested, but there are only two: [X, Y] = paired_products(A, B, P, L, w, "
     "c)"},
    {"four arguments", kAdjoint, [] { return with(adjointArgs(), 4, nullptr); }, 1,
     "missingArgument", "Input format: [xi1, xi2, data, N1, N2]"},
    {"no L", kLegendre, [] { return with(legendreArgs(), 1, nullptr); }, 1, "missingArgument",
     "argument L is missing"},
    {"legendre_table, three arguments", kLegendre, [] { auto v = legendreArgs(); v.push_back(scalar(1)); return v; },
     1, "tooManyInputs", "3 arguments were given, but legendre_table takes 2: [x, L]"},
    {"truncated_product, four arguments", kProduct, [] { auto v = productArgs(); v.push_back(scalar(1)); return v; },
     1, "tooManyInputs", "4 arguments were given, but truncated_product takes 3: [A, B, L]"},
    {"paired_products, seven arguments", kPaired, [] { auto v = pairedArgs(); v.push_back(scalar(1)); return v; },
     1, "tooManyInputs", "7 arguments were given, but paired_products takes 6: [A, B, P, L, w, c]"},
    // The class comes first: a cell of one element against two positions,
    // or a struct as data, is named as what it is, not as a count mismatch.
    {"xi1 cell", kAdjoint,
     [] { return with(adjointArgs(), 0, standin::createArray(mxCELL_CLASS, 1, 1)); }, 1,
     "badType", "xi1 must be a full (non-sparse) double or single array (got a 1 x 1 cell array)"},
    {"data struct", kAdjoint,
     [] { return with(adjointArgs(), 2, standin::createArray(mxSTRUCT_CLASS, 1, 1)); }, 1,
     "badType", "data must be a full"},
    {"data int32", kForward,
     [] { return with(forwardArgs(), 2, standin::createArray(mxINT32_CLASS, 2, 2)); }, 1,
     "badType", "data must be a full"},
    {"huge sparse positions", kAdjoint,
     [] {
       // xi1 and xi2 get the same shape, so no difference in size can be reported in place of the
       // class. The message must print both dimensions in full, which a wrapped element count
       // could not provide.
       auto v = with(adjointArgs(), 0, sparseOf(kHugeRows, kHugeCols));
       return with(v, 1, sparseOf(kHugeRows, kHugeCols));
     },
     1, "badType", "xi1 must be a full (non-sparse) double or single array (got a 8589934592 x "
                   "2147483648 sparse double array)"},
    {"huge sparse data", kForward, [] { return with(forwardArgs(), 2, sparseOf(kHugeRows, kHugeCols)); },
     1, "badType", "data must be a full"},
    {"huge sparse A", kProduct, [] { return with(productArgs(), 0, sparseOf(kHugeRows, kHugeCols)); },
     1, "badType", "A must be a full"},
    {"counts differ", kAdjoint, [] { return with(adjointArgs(), 2, col({1})); }, 1, "sizeMismatch",
     "Inconsistent size of positions and data"},
    {"N1 zero", kAdjoint, [] { return with(adjointArgs(), 3, scalar(0)); }, 1, "badSize",
     "N1 must be a finite number of at least 1 (got 0)"},
    {"N1 huge, printed as an integer", kAdjoint,
     [] { return with(adjointArgs(), 3, scalar(1073741824)); }, 1, "tooLarge",
     "N1 = 1073741824 is too large"},
    {"N1 given as [N1 N2]", kAdjoint,
     [] {
       // This mimics a caller who writes (xi1, xi2, data, [N1 N2], tol): tol then lands in the
       // slot of N2. The value 1e-6 would also be refused as N2, so the case requires N1 to be
       // examined first.
       auto v = with(adjointArgs(), 3, matrix(1, 2, {16, 16}));
       return with(v, 4, scalar(1e-6));
     },
     1, "notScalar",
     "N1 must be a scalar (got a 1 x 2 array); N1 and N2 are two separate scalar arguments: "
     "nufft2_adjoint(xi1, xi2, data, N1, N2)"},
    // Sizes and tol: one real number each, never read in part.
    {"N2 a column", kAdjoint, [] { return with(adjointArgs(), 4, col({6, 6})); }, 1, "notScalar",
     "N2 must be a scalar (got a 2 x 1 array)"},
    {"tol two values", kForward, [] { auto v = forwardArgs(); v.push_back(matrix(1, 2, {1e-3, 1e-9})); return v; },
     1, "notScalar", "tol must be a scalar (got a 1 x 2 array)"},
    {"N1 complex", kAdjoint, [] { return with(adjointArgs(), 3, matrix(1, 1, {8}, {1})); }, 1,
     "complexArgument", "N1 must be real, but it is complex (imaginary part 1); pass real(N1)"},
    {"tol complex", kAdjoint, [] { auto v = adjointArgs(); v.push_back(matrix(1, 1, {1e-6}, {-1e-9})); return v; },
     1, "complexArgument", "tol must be real, but it is complex (imaginary part -1e-09)"},
    {"N2 logical", kAdjoint,
     [] {
       mxArray *t = standin::createArray(mxLOGICAL_CLASS, 1, 1);
       // The value 1 would be an acceptable N2, so the logical class is the one reason left for
       // refusing it.
       standin::values(t)[0] = 1;
       return with(adjointArgs(), 4, t);
     },
     1, "badType", "N2 must be a real numeric scalar (got a 1 x 1 logical array)"},
    {"tol logical", kForward,
     [] {
       mxArray *t = standin::createArray(mxLOGICAL_CLASS, 1, 1);
       // As a number, 1 lies inside 0 < tol < 10, so the expected badType can come from the class
       // alone and not from the range check.
       standin::values(t)[0] = 1;
       auto v = forwardArgs();
       v.push_back(t);
       return v;
     },
     1, "badType", "tol must be a real numeric scalar (got a 1 x 1 logical array)"},
    {"N1 sparse", kAdjoint, [] { return with(adjointArgs(), 3, sparseOf(1, 1)); }, 1, "badType",
     "N1 must be a real numeric scalar (got a 1 x 1 sparse double array)"},
    // Arguments beyond the last one.
    {"adjoint, seven arguments", kAdjoint,
     [] { auto v = adjointArgs(); v.push_back(scalar(1e-6)); v.push_back(scalar(3)); return v; }, 1,
     "tooManyInputs",
     "7 arguments were given, but nufft2_adjoint takes at most 6: F = nufft2_adjoint(xi1, xi2, "
     "data, N1, N2 [, tol])"},
    {"forward, six arguments", kForward,
     [] {
       auto v = forwardArgs();
       // Three extra values on top of the three regular ones make six arguments. The first is a
       // valid tol, so the count has to be what is refused.
       for (double x : {1e-6, 0.0, 3.0}) v.push_back(scalar(x));
       return v;
     },
     1, "tooManyInputs", "6 arguments were given, but nufft2_forward takes at most 4"},
    // The adjoint's N1, N2 passed to the forward transform.
    {"forward given N1, N2", kForward,
     [] { auto v = forwardArgs(); v.push_back(scalar(32)); v.push_back(scalar(32)); return v; }, 1,
     "tooManyInputs",
     "5 arguments were given, but nufft2_forward takes at most 4: t = nufft2_forward(xi1, xi2, "
     "data [, tol]); the forward transform takes the grid size from data (N2 x N1 = size(data), "
     "here 2 x 2)"},
    {"forward given N as tol", kForward, [] { auto v = forwardArgs(); v.push_back(scalar(32)); return v; },
     1, "badTol",
     "tol must be a finite number with 0 < tol < 10 (got 32); the forward transform takes the "
     "grid size from data"},
    // Sizes in the size message, with a hint where the cause is plain.
    {"data transposed", kAdjoint, [] { return with(adjointArgs(), 2, matrix(3, 2, {1, 2, 3, 4, 5, 6})); },
     1, "sizeMismatch",
     "Inconsistent size of positions and data: K = 2 points, data 3 x 2; data looks transposed "
     "(C x K): pass data.' for 3 columns of K samples"},
    {"trajectory as xi1", kAdjoint,
     [] {
       // xi1 has 3 * 2 = 6 elements against 3 in xi2. The counts of the two positions disagree
       // before data matters, and the message should recognise the two-column trajectory.
       auto v = with(adjointArgs(), 0, matrix(3, 2, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
       return with(v, 1, col({0.1, 0.2, 0.3}));
     },
     1, "sizeMismatch",
     "Inconsistent size of positions and data: xi1 has 6 elements (3 x 2), xi2 has 3 (3 x 1); "
     "xi1 is a 3 x 2 array: pass the two columns of a K x 2 trajectory as xi1 = traj(:, 1), "
     "xi2 = traj(:, 2)"},
    {"trajectory as xi1 and xi2", kAdjoint,
     [] {
       auto v = with(adjointArgs(), 0, matrix(3, 2, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
       // With both positions 3 x 2 their counts agree at 6, so the comparison of xi1 with xi2
       // passes and the mismatch has to be found against data.
       v = with(v, 1, matrix(3, 2, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
       // Three samples fit the three rows of the trajectory but not its six elements, which gives
       // "K = 6 points, data 3 x 1".
       return with(v, 2, col({1, 2, 3}));
     },
     1, "sizeMismatch",
     "Inconsistent size of positions and data: K = 6 points, data 3 x 1; xi1 is a 3 x 2 array"},
    // Single positions of 2^31 elements: too many points, refused before
    // their values are read.
    {"2^31 single points", kForward,
     [] {
       // 2^31 = 2147483648 is one more than the largest 32-bit signed integer, the smallest count
       // that must be refused. xi2 gets the same length so that no size mismatch can be reported
       // instead.
       auto v = with(forwardArgs(), 0, standin::createArray(mxSINGLE_CLASS, std::size_t{1} << 31, 1));
       return with(v, 1, standin::createArray(mxSINGLE_CLASS, std::size_t{1} << 31, 1));
     },
     1, "tooLarge", "xi1 has 2147483648 x 1 elements; at most 2147483647 are supported"},
    {"2^31 single A", kProduct,
     [] { return with(productArgs(), 0, standin::createArray(mxSINGLE_CLASS, 2, std::size_t{1} << 30)); },
     1, "tooLarge", "A has 2 x 1073741824 elements; at most 2147483647 are supported"},
    {"2^31 single x", kLegendre,
     [] { return with(legendreArgs(), 0, standin::createArray(mxSINGLE_CLASS, std::size_t{1} << 31, 1)); },
     1, "tooLarge", "x has 2147483648 x 1 elements"},
    {"2^31 single samples", kAdjoint,
     [] { return with(adjointArgs(), 2, standin::createArray(mxSINGLE_CLASS, 2, std::size_t{1} << 31)); },
     1, "tooLarge", "data has 2147483648 columns"},
    {"tol zero", kForward, [] { auto v = forwardArgs(); v.push_back(scalar(0)); return v; }, 1,
     "badTol", "tol must be"},
    {"xi2 Inf", kForward, [] { return with(forwardArgs(), 1, col({0, INFINITY})); }, 1,
     "notFinite", "xi2 must contain only finite values"},
    {"data 4-D", kForward,
     [] { return with(forwardArgs(), 2, ndArray({1, 1, 2, 2}, {1, 2, 3, 4})); }, 1,
     "badDimensions", "data must be an N2 x N1 array or an N2 x N1 x C stack"},
    {"L NaN", kProduct, [] { return with(productArgs(), 2, scalar(NAN)); }, 1, "badCount",
     "L must be a number"},
    {"L huge, printed as an integer", kProduct, [] { return with(productArgs(), 2, scalar(3e9)); },
     1, "badCount", "L = 3000000000 lies outside"},
    {"B too narrow", kProduct, [] { return with(productArgs(), 2, scalar(3)); }, 1, "tooSmall",
     "B must have at least 3 columns"},
    {"xi1 complex", kAdjoint,
     [] { return with(adjointArgs(), 0, matrix(2, 1, {0.1, 0.2}, {0, 0.5})); }, 1,
     "complexArgument",
     "xi1 must be real, but it is complex (the imaginary part of element 2 is 0.5); pass "
     "real(k), imag(k) as xi1, xi2"},
    {"xi2 complex", kForward,
     [] { return with(forwardArgs(), 1, matrix(2, 1, {0.1, 0.2}, {-3, 0})); }, 1,
     "complexArgument", "xi2 must be real, but it is complex (the imaginary part of element 1 is -3)"},
    {"A complex", kPaired, [] { return with(pairedArgs(), 0, matrix(2, 2, {1, 2, 3, 4}, {0, 0, 0, 1})); },
     1, "complexArgument", "A must be real, but it is complex (the imaginary part of element 4 is 1); "
                           "pass real(A)"},
    {"B complex", kPaired, [] { return with(pairedArgs(), 1, matrix(1, 2, {5, 6}, {1, 0})); }, 1,
     "complexArgument", "B must be real"},
    {"P complex", kPaired, [] { return with(pairedArgs(), 2, matrix(2, 2, {1, 0, 0, 1}, {0, 2, 0, 0})); },
     1, "complexArgument", "P must be real"},
    {"w complex", kPaired, [] { return with(pairedArgs(), 4, matrix(2, 1, {1, 2}, {0, 1e-300})); },
     1, "complexArgument", "w must be real"},
    {"x complex", kLegendre, [] { return with(legendreArgs(), 0, matrix(2, 1, {0, 0}, {0.5, 0})); },
     1, "complexArgument", "x must be real"},
};

// Each row is run once, and its error is checked together with its side effects: no outputs, no
// allocations, and live counts back where they were. The test does not free the inputs itself, so
// equal counts also require run to release them.
TEST(Arguments, EveryErrorHasAnIdentifierAndNamesTheMistake) {
  for (const ErrorCase &c : kErrors) {
    // Both counts must be read before c.inputs() is evaluated below. Taken later, they would
    // include the inputs, and the comparison at the end of the loop would fail.
    const long arrays = standin::liveArrays(), blocks = standin::liveBlocks();
    Result r = run(c.entry.entry, c.inputs(), c.nlhs);
    // This has to be an ASSERT: the following checks dereference r.error, which holds nothing when
    // the call succeeded.
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_NE(r.error->find(c.message), std::string::npos) << c.what << ": " << *r.error;
    EXPECT_EQ(standin::lastCall().errorId,
              std::string("gaussgrid:") + c.entry.module + ":" + c.kind)
        << c.what;
    EXPECT_TRUE(r.outputs.empty()) << c.what;
    // Counts allocations made during the call, which the live counts cannot show: a buffer
    // allocated and then released would leave those unchanged.
    EXPECT_EQ(standin::lastCall().allocations, 0) << c.what << ": refused before allocating";
    EXPECT_EQ(standin::liveArrays(), arrays) << c.what;
    EXPECT_EQ(standin::liveBlocks(), blocks) << c.what;
  }
}

// Element counting never forms a product that overflows: an array of
// 2^33 x 2^31 elements is reported as too large.
void countHuge(int, mxArray *[], int, const mxArray *prhs[]) {
  // The host layer builds identifiers from this name, and there is no real module here to set it.
  // It must be assigned before count32 raises, since the test expects
  // "gaussgrid:counting:tooLarge".
  gg::host::moduleName() = "counting";
  gg::host::count32(prhs[0], "a");
}

TEST(Arguments, CountingAHugeArrayDoesNotOverflow) {
  for (std::size_t cols : {kHugeCols, std::size_t{1} << 31, std::size_t{2}}) {
    // The two-column shape is 2^30 x 2 = 2^31 elements, just one above the limit of 2147483647.
    // The wide shape is 2^33 x 2^31 = 2^64, where a plain 64-bit product would be 0 and look like
    // an empty array.
    const std::size_t rows = cols == 2 ? (std::size_t{1} << 30) : kHugeRows;
    Result r = run(countHuge, {sparseOf(rows, cols)});
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->find("elements; at most 2147483647 are supported"), std::string::npos)
        << *r.error;
    EXPECT_EQ(standin::lastCall().errorId, "gaussgrid:counting:tooLarge");
  }
}

// A single N2 x N1 x C stack whose columns number 2^32 and more, or
// between 2^31 and 2^32 (mxGetN = N1 * C), is copied to double at its full
// dimensions: the stand-in holds such arrays without values and answers the
// request for their copy with the host's out-of-memory error, which names
// the dimensions asked for.  A narrowed count would ask for a small copy and
// then read the stack's values.
TEST(Arguments, SingleStacksBeyond32BitColumnsAreCopiedAtFullSize) {
  const struct {
    std::vector<std::size_t> dims;
    // The dimensions expected in the host's message, as rows x (N1 * C). For example 1 x 3 x
    // 1431655766 has 3 * 1431655766 = 4294967298 = 2^32 + 2 columns, and 4 * 600000000 =
    // 2400000000 would read as -1894967296 in 32 signed bits.
    const char *copy;
  } cases[] = {
      {{1, 3, 1431655766}, "1 x 4294967298 array"},  // N1 * C wraps to 2 in 32 bits
      {{2, 2, 600000000}, "2 x 1200000000 array"},   // fits: a plain copy, too large to hold
      {{1, 4, 600000000}, "1 x 2400000000 array"},   // negative in 32 bits
  };
  for (const auto &c : cases) {
    const long arrays = standin::liveArrays(), blocks = standin::liveBlocks();
    mxArray *stack = standin::createArray(mxSINGLE_CLASS, c.dims);
    // One point at the origin and no tol: positions and argument count are valid, so the call gets
    // as far as converting the stack.
    Result r = run(gg_entry_nufft2_forward, {scalar(0), scalar(0), stack});
    ASSERT_TRUE(r.error) << c.copy;
    // Tells an error raised by a host function from one the module reports itself. A size check
    // that refused the stack early would still set r.error but fail here.
    EXPECT_TRUE(standin::lastCall().hostRaised) << *r.error;
    EXPECT_NE(r.error->find(std::string("out of memory: the host could not make a ") + c.copy),
              std::string::npos)
        << *r.error;
    EXPECT_TRUE(r.outputs.empty());
    // The host's error interrupts the entry in the middle of its work, so these counts show that
    // whatever it held by then was released as well.
    EXPECT_EQ(standin::liveArrays(), arrays);
    EXPECT_EQ(standin::liveBlocks(), blocks);
  }
}

// The values as integers, real plane first and then the imaginary one. Comparing these vectors is
// stricter than comparing doubles: 0.0 and -0.0 differ, and equal NaN patterns match. A missing
// plane adds nothing, so a real array and a complex one with a zero imaginary plane differ in
// length.
std::vector<std::uint64_t> bits(const mxArray *a) {
  std::vector<std::uint64_t> b;
  const std::size_t n = mxGetNumberOfElements(a);
  for (const double *plane : {mxGetPr(a), mxGetPi(a)})
    if (plane != nullptr)
      for (std::size_t k = 0; k < n; ++k) b.push_back(ggbits::bitsOf(plane[k]));
  return b;
}

// Float values over many binades (also subnormal ones), so that an inexact
// conversion would show.
std::vector<double> floats(std::size_t n, std::mt19937_64 &rng, double scale) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  // Rounding through float makes each value exact in both classes, so the single and the double
  // array hold the same numbers and any difference in results comes from the conversion or the
  // path taken.
  for (double &x : v) x = static_cast<double>(static_cast<float>(u(rng) * scale));
  // The product is formed in double and gives 3 * 2^-149, which is still an exact float. Arrays of
  // one or two elements are left without it.
  if (n > 2) v[1] = static_cast<double>(std::numeric_limits<float>::denorm_min()) * 3;
  return v;
}

// One array of the same values as double and as single.
struct Both {
  std::size_t m, n;
  // An empty im means a real array, not a complex one with zeros. Where it is filled it needs m *
  // n values like re, since both are copied whole.
  std::vector<double> re, im;
  // Both builders make a new array per call, because run uses up its inputs. One Both can
  // therefore serve several cases and both the double and the single call.
  mxArray *asDouble() const { return matrix(m, n, re, im); }
  mxArray *asSingle() const {
    // The complex flag follows im, so a real value does not gain an imaginary plane on its way to
    // single.
    mxArray *a = standin::createArray(mxSINGLE_CLASS, m, n, !im.empty());
    std::copy(re.begin(), re.end(), standin::values(a));
    if (!im.empty()) std::copy(im.begin(), im.end(), standin::imagValues(a));
    return a;
  }
};

struct SingleCase {
  const char *what;
  Named entry;
  std::vector<Both> args;
  // Parallel to args and indexed with the same counter, so it needs one flag per argument; a
  // shorter list would be read past its end.
  std::vector<bool> single;  // which arguments are passed as single
  int nlhs = 1;
};

TEST(Arguments, SingleArgumentsGiveTheBitsOfTheDoubleCall) {
  // The fixed seed makes the values repeatable. All arrays below draw from this one generator, so
  // adding or reordering a declaration changes the values of those after it.
  std::mt19937_64 rng(19);
  const std::size_t K = 200;
  // With N1 = 16 and N2 = 12 below, the scales 24 and 18 are 1.5 times the grid size, so many
  // points lie outside the central period of -N/2 to N/2.
  const Both xi1{K, 1, floats(K, rng, 24), {}}, xi2{K, 1, floats(K, rng, 18), {}};
  const Both d{K, 1, floats(K, rng, 1), floats(K, rng, 1)};
  const Both batch{K, 2, floats(2 * K, rng, 1), floats(2 * K, rng, 1)};
  // The forward grid is N2 x N1 = 12 x 16, hence 192 values. It matches n1 and n2 of the adjoint
  // cases.
  const Both f{12, 16, floats(192, rng, 1), floats(192, rng, 1)};
  // 1e-5 has no exact float, so tolF must stay double in every row: as single it would be a
  // different tolerance and the bits could differ. 2^-33 is a power of two and survives the
  // conversion, so rows using tolD may pass it as single.
  const Both n1{1, 1, {16}, {}}, n2{1, 1, {12}, {}}, tolF{1, 1, {1e-5}, {}}, tolD{1, 1, {0x1p-33}, {}};  // a float
  const Both A{5, 4, floats(20, rng, 3), {}}, B{3, 4, floats(12, rng, 3), {}};
  // The sizes have to fit: A and B have 4 columns and P has 4 rows, while the 3 columns of P match
  // the lengths of w and c.
  const Both P{4, 3, floats(12, rng, 1), {}}, L{1, 1, {3}, {}}, w{3, 1, floats(3, rng, 2), {}};
  const Both c{3, 1, floats(3, rng, 1), floats(3, rng, 1)}, x{7, 1, floats(7, rng, 1), {}};
  const SingleCase cases[] = {
      {"adjoint, float path", kAdjoint, {xi1, xi2, d, n1, n2, tolF}, {1, 1, 1, 0, 0, 0}},
      {"adjoint, double path", kAdjoint, {xi1, xi2, d, n1, n2, tolD}, {1, 1, 1, 1, 1, 1}},
      {"adjoint, data only", kAdjoint, {xi1, xi2, d, n1, n2}, {0, 0, 1, 0, 0}},
      {"adjoint, a batch of two columns", kAdjoint, {xi1, xi2, batch, n1, n2, tolF},
       {1, 1, 1, 0, 0, 0}},
      {"forward, float path", kForward, {xi1, xi2, f, tolF}, {1, 1, 1, 0}},
      {"forward, double path", kForward, {xi1, xi2, f, tolD}, {1, 0, 1, 1}},
      {"paired products", kPaired, {A, B, P, L, w, c}, {1, 1, 1, 0, 1, 1}, 2},
      {"paired products, c only", kPaired, {A, B, P, L, w, c}, {0, 0, 0, 0, 0, 1}, 2},
      {"legendre table", kLegendre, {x, L}, {1, 0}},
      // m = 3 rows but no elements: with L = 0 nothing is read or converted.
      {"legendre table, x 3 x 0", kLegendre, {Both{3, 0, {}, {}}, Both{1, 1, {0}, {}}}, {1, 0}},
      {"truncated product", kProduct, {A, B, L}, {1, 1, 0}},
  };
  for (const SingleCase &sc : cases) {
    std::vector<mxArray *> dIn, sIn;
    for (std::size_t a = 0; a < sc.args.size(); ++a) {
      dIn.push_back(sc.args[a].asDouble());
      // The double array is built from the same Both, so the two argument lists differ in class
      // alone, and only where the flag is set.
      sIn.push_back(sc.single[a] ? sc.args[a].asSingle() : sc.args[a].asDouble());
    }
    Result rd = run(sc.entry.entry, dIn, sc.nlhs);
    Result rs = run(sc.entry.entry, sIn, sc.nlhs);
    ASSERT_FALSE(rd.error) << sc.what << ": " << *rd.error;
    ASSERT_FALSE(rs.error) << sc.what << ": " << *rs.error;
    // Must hold before the loop, which indexes rs.outputs up to the size of rd.outputs.
    ASSERT_EQ(rs.outputs.size(), rd.outputs.size()) << sc.what;
    for (std::size_t o = 0; o < rd.outputs.size(); ++o) {
      // Single input must not change the class of the result. Equal values alone would not show
      // that.
      EXPECT_TRUE(mxIsDouble(rs.outputs[o])) << sc.what;
      EXPECT_EQ(bits(rs.outputs[o]), bits(rd.outputs[o])) << sc.what << ", output " << o + 1;
    }
    // Outputs belong to the Result until destroy is called. Both must be gone before the block
    // count below, which is compared with zero and not with an earlier reading.
    rd.destroy();
    rs.destroy();
    EXPECT_EQ(standin::liveBlocks(), 0) << sc.what << ": conversions released";
  }
}

TEST(Arguments, ComplexSingleIsRefusedAndAllZeroImaginaryPartsAreAccepted) {
  mxArray *b = standin::createArray(mxSINGLE_CLASS, 2, 2, true);
  // Index 2 counts from zero, while the message counts from one as MATLAB does, so element 3 is
  // expected.
  standin::imagValues(b)[2] = 0.25;
  Result r = run(gg_entry_truncated_product, with(productArgs(), 1, b));
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->find("the imaginary part of element 3 is 0.25"), std::string::npos) << *r.error;
  EXPECT_EQ(standin::lastCall().errorId, "gaussgrid:truncated_product:complexArgument");

  // All-zero imaginary planes (which MATLAB keeps) read as the real arrays.
  struct ZeroCase {
    const char *what;
    Named entry;
    Inputs real, zeroImag;
  } cases[] = {
      {"positions", kAdjoint, adjointArgs,
       [] {
         auto v = with(adjointArgs(), 0, matrix(2, 1, {0.1, 0.2}, {0, 0}));
         // -0.0 compares equal to zero but has its sign bit set. Testing the plane by value
         // accepts it; testing for all-zero bytes would refuse a valid real argument.
         return with(v, 1, matrix(2, 1, {0.3, -0.4}, {0, -0.0}));
       }},
      {"P", kPaired, pairedArgs,
       [] { return with(pairedArgs(), 2, matrix(2, 2, {1, 0, 0, 1}, {0, 0, 0, 0})); }},
      {"x", kLegendre, legendreArgs,
       [] { return with(legendreArgs(), 0, matrix(2, 1, {-0.5, 0.5}, {0, 0})); }},
  };
  for (const ZeroCase &c : cases) {
    Result a = run(c.entry.entry, c.real());
    Result z = run(c.entry.entry, c.zeroImag());
    ASSERT_FALSE(z.error) << c.what << ": " << *z.error;
    // Equality of the bit vectors also requires the same set of planes, so an ignored imaginary
    // input must not surface as an extra output plane.
    EXPECT_EQ(bits(z.outputs[0]), bits(a.outputs[0])) << c.what;
    a.destroy();
    z.destroy();
  }
}

// The warnings a sequence of calls issued: how many, and the last.
struct Seen {
  long count;
  std::string id, message;
};
Seen callWarnings(const Named &e, const Inputs &inputs, int calls) {
  // Clears the record of warnings, not what the modules remember having said. Calling this twice
  // without unloading is how the tests see that a second run of calls stays silent.
  standin::warnings() = {};
  for (int k = 0; k < calls; ++k) {
    // The inputs are rebuilt for each call, because the previous run has already used them up.
    Result r = run(e.entry, inputs());
    EXPECT_FALSE(r.error) << *r.error;
    r.destroy();
  }
  const standin::Warnings &w = standin::warnings();
  // The strings are copied into Seen, so the result stays valid after the shared record is cleared
  // again.
  return {w.count, w.lastId, w.lastMessage};
}

TEST(Arguments, WarningsAreIssuedOncePerModuleLoad) {
  // The float path on a grid 8192 wide misses tol = 1e-5 by far.
  auto wide = [] {
    return std::vector<mxArray *>{col({0.1, 0.2}), col({0.3, -0.4}), col({1, 2}), scalar(8192),
                                  scalar(2), scalar(1e-5)};
  };
  auto wideForward = [] {
    // Data is N2 x N1, so 2 x 8192 with 16384 values is the same grid the adjoint case asks for
    // through its two size arguments.
    return std::vector<mxArray *>{col({0.1, 0.2}), col({0.3, -0.4}),
                                  matrix(2, 8192, std::vector<double>(16384, 1.0)), scalar(1e-5)};
  };
  auto rowOfPoints = [] { return std::vector<mxArray *>{matrix(1, 5, {-1, -0.5, 0, 0.5, 1}), scalar(3)}; };
  struct WarnCase {
    const char *what;
    Named entry;
    Inputs inputs;
    const char *id, *message;
  } cases[] = {
      {"accuracy, adjoint", kAdjoint, wide, "gaussgrid:nufft2_adjoint:singlePrecisionAccuracy",
       "takes the single-precision path"},
      {"accuracy, forward", kForward, wideForward,
       "gaussgrid:nufft2_forward:singlePrecisionAccuracy", "takes the single-precision path"},
      {"several columns of x", kLegendre, rowOfPoints, "gaussgrid:legendre_table:firstColumnOnly",
       "x is 1 x 5: only the m = 1 rows of its first column are used; pass x(:)"},
  };
  // Other tests in this process may already have triggered these warnings. Without unloading
  // first, the count of 1 expected below could come out as 0.
  standin::unloadModules();
  for (const WarnCase &c : cases) {
    const Seen five = callWarnings(c.entry, c.inputs, 5);
    EXPECT_EQ(five.count, 1) << c.what;
    EXPECT_EQ(five.id, c.id) << c.what;
    EXPECT_NE(five.message.find(c.message), std::string::npos) << c.what << ": " << five.message;
    EXPECT_NE(five.message.find(std::string("(shown once; clear ") + c.entry.module +
                                " to see it again)"),
              std::string::npos)
        << five.message;
    // The module is deliberately not unloaded between this and the five calls above: the record
    // was reset, but the warning must stay silent.
    EXPECT_EQ(callWarnings(c.entry, c.inputs, 2).count, 0) << c.what << ": still loaded";
    standin::unloadModules();
    EXPECT_EQ(callWarnings(c.entry, c.inputs, 2).count, 1) << c.what << ": after clearing";
  }
  // The warned case leaves results unchanged: x(1, :) as m = 1 point.
  Result row = run(gg_entry_legendre_table, rowOfPoints());
  // The 1 x 5 input has one row, so its first column is the single value -1. Passing that value
  // alone with the same L = 3 must give identical bits.
  Result first = run(gg_entry_legendre_table, {scalar(-1), scalar(3)});
  EXPECT_EQ(bits(row.outputs[0]), bits(first.outputs[0]));
  row.destroy();
  first.destroy();
  // The record is shared by the whole process, so it is emptied here to keep these warnings out of
  // later tests.
  standin::warnings() = {};
}

// Run by a second test entry with GAUSSGRID_SIMD set to a name no path has.
TEST(Arguments, UnknownVectorUnitIsReportedOnce) {
  // Besides choosing when the test applies, the skip protects the getenv below: its result is
  // appended to a std::string, which must not be given a null pointer.
  if (gg::simd::unknownRequest() == nullptr) GTEST_SKIP() << "GAUSSGRID_SIMD names a path or is unset";
  standin::unloadModules();
  // The inputs are valid, so the warning comes from the setting alone. Three calls must give one
  // warning, which shows the same once-per-load rule as for the other warnings.
  const Seen seen = callWarnings(kProduct, productArgs, 3);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.id, "gaussgrid:truncated_product:unknownSimd");
  EXPECT_NE(seen.message.find(std::string("GAUSSGRID_SIMD = '") + std::getenv("GAUSSGRID_SIMD") +
                              "' names no vector unit and is ignored; accepted values: " +
                              gg::simd::acceptedNames()),
            std::string::npos)
      << seen.message;
  EXPECT_NE(std::string(gg::simd::acceptedNames()).find("scalar, sse2"), std::string::npos);
  standin::warnings() = {};
}

}  // namespace

namespace {

// The text of a char array.
std::string text(const mxArray *a) {
  std::string s;
  for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k)
    s += static_cast<char>(standin::values(const_cast<mxArray *>(a))[k]);
  return s;
}

TEST(Arguments, EveryModuleSaysWhatItIs) {
  for (const Named &e : {kAdjoint, kForward, kPaired, kLegendre, kProduct}) {
    Result r = run(e.entry, {mxCreateString("-info")});
    ASSERT_FALSE(r.error) << e.module << ": " << *r.error;
    // The text is copied out first, so the outputs can be destroyed before any check that might
    // fail.
    const std::string s = text(r.outputs[0]);
    r.destroy();
    // Six characters are enough to pick out nufft2_adjoint and nufft2_forward. The next check
    // works both ways: those two must state a host road, and the other three must not.
    const bool transform = std::strncmp(e.module, "nufft2", 6) == 0;
    EXPECT_EQ(s.find("host road: ") != std::string::npos, transform) << s;
    // Each part is searched for on its own, so the order of the text is free. Commit and compiler
    // are checked by label alone, and the build's macros select which one of the three thread
    // texts is required.
    for (const std::string &part :
         {std::string("version: ") + gg::host::kVersion, std::string("module: ") + e.module,
          std::string("vector path: ") + gg::simd::name(gg::simd::active(e.family)),
          std::string("vector path reason: ") + gg::simd::reason(e.family),
          std::string("commit: "), std::string("cpu: ") + gg::simd::cpuModel(),
          std::string("cpu vector paths: ") + gg::simd::cpuPaths(),
#if defined(GAUSSGRID_OPENMP)
          std::string("threads: built in"),
#elif defined(GAUSSGRID_THREADS)
          std::string("threads: no OpenMP, 1 available"),
#else
          std::string("threads: not built in"),
#endif
          std::string("compiler: ")})
      EXPECT_NE(s.find(part), std::string::npos) << e.module << ": " << s;
  }
  // Any other text is an argument like any other.
  Result r = run(gg_entry_nufft2_forward, {mxCreateString("-inf0")});
  ASSERT_TRUE(r.error);
  // "-inf0" has the length of "-info" and differs in its last character, so a comparison by prefix
  // or length would answer it by mistake. Taken as an ordinary argument it stands alone where
  // three are needed, hence missingArgument and not a complaint about its class.
  EXPECT_EQ(standin::lastCall().errorId, "gaussgrid:nufft2_forward:missingArgument");
}

}  // namespace
