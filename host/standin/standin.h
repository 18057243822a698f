// Stand-in host: a small, self-contained implementation of the array and
// call interface that the entries use, so that they run in plain C++ tests,
// sanitizers, fuzzers and benchmarks without a real host process.
//
// Arrays are 2-D, column-major, with separate real and imaginary planes of
// doubles (the imaginary plane is absent for real arrays).  Arrays of other
// classes carry their class tag and their values as doubles so that class
// checks and mxGetScalar behave as a host's would; asking for the planes of
// such an array is a programming error and aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

typedef std::size_t mwSize;
typedef std::size_t mwIndex;

enum mxComplexity { mxREAL = 0, mxCOMPLEX = 1 };

enum mxClassID {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT32_CLASS,
};

struct mxArray;

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
void mxDestroyArray(mxArray *a);
std::size_t mxGetM(const mxArray *a);
std::size_t mxGetN(const mxArray *a);
std::size_t mxGetNumberOfElements(const mxArray *a);
double *mxGetPr(const mxArray *a);
double *mxGetPi(const mxArray *a);
double mxGetScalar(const mxArray *a);
mxClassID mxGetClassID(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsSparse(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsNumeric(const mxArray *a);
bool mxIsLogical(const mxArray *a);
bool mxIsEmpty(const mxArray *a);
[[noreturn]] void mexErrMsgTxt(const char *message);
// Records a warning (printf-style message) in standin::warnings().
void mexWarnMsgIdAndTxt(const char *id, const char *format, ...);
int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                  const char *name);

// The signature every entry point has.
typedef void (*EntryFn)(int nlhs, mxArray *plhs[], int nrhs,
                        const mxArray *prhs[]);

namespace standin {

// Creates an array of any class; values (and the imaginary plane when
// complex) are zero-filled doubles.  `sparse` marks a sparse double array.
mxArray *createArray(mxClassID cls, std::size_t m, std::size_t n,
                     bool complex = false, bool sparse = false);

// The stored values of an array of any class (the test side's way to fill
// arrays that entries may only read through mxGetScalar).
double *values(mxArray *a);

// Number of arrays created and not yet destroyed.
long liveArrays();

// Runs an entry as a host would: returns the error message when the entry
// raised one, nothing when it returned normally.  Slots of plhs that the
// entry did not fill are left null.
std::optional<std::string> call(EntryFn entry, int nlhs, mxArray *plhs[],
                                int nrhs, const mxArray *prhs[]);

// Host behaviour switches, for tests of the entries' handling of what a
// real host may do.
struct Behaviour {
  // A host function result whose imaginary parts are all zero is returned
  // as a real array (as some hosts do).
  bool dropZeroImaginary = false;
  // "sort" returns this order vector instead of the true one (for tests of
  // the check applied to it); empty means no override.
  std::optional<std::string> sortFault;  // "duplicate", "range", "short", "fraction"
};
Behaviour &behaviour();

// The warnings entries have issued: how many, and the last one (as a
// host's lastwarn keeps it).  Tests reset it; its size does not grow with
// the number of warnings.
struct Warnings {
  long count = 0;
  std::string lastId, lastMessage;
};
Warnings &warnings();

}  // namespace standin
