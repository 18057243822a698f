// Stand-in host: a small, self-contained implementation of the array and
// call interface that the entries use, so that they run in plain C++ tests,
// sanitizers, fuzzers and benchmarks without a real host process.
//
// Arrays have two or more dimensions (trailing singleton dimensions beyond
// the second are dropped, as hosts do), are column-major, with separate
// real and imaginary planes of doubles (the imaginary plane is absent for
// real arrays).  Arrays of other classes carry their class tag and their
// values as doubles so that class checks and mxGetScalar behave as a host's
// would; a single array hands out its values as floats through mxGetData /
// mxGetImagData (rounded from the stored doubles when asked); asking for the
// planes of any other such array is a programming error and aborts.  A
// sparse array beyond 2^28 elements has no values at all, so that one may
// have any size.
//
// Like a real host, the stand-in reclaims what a call made when the call
// ends in an error: every array created and every block allocated with
// mxMalloc / mxCalloc during the call and not yet released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Zero-filled array of any dimensions (trailing singletons dropped).
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid,
                              mxComplexity complexity);
// A double array whose elements are not set: the stand-in fills them with
// a NaN pattern, so that an entry relying on zeros shows.  Other classes
// are not supported.
mxArray *mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID cls,
                                     mxComplexity complexity);
// Registers the function a host calls when it unloads the module (for the
// stand-in: standin::unloadModules()); a later registration replaces an
// earlier one of the same function.
int mexAtExit(void (*hook)());
void mxDestroyArray(mxArray *a);
std::size_t mxGetM(const mxArray *a);
std::size_t mxGetN(const mxArray *a);
std::size_t mxGetNumberOfElements(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);
const mwSize *mxGetDimensions(const mxArray *a);
double *mxGetPr(const mxArray *a);
double *mxGetPi(const mxArray *a);
void *mxGetData(const mxArray *a);
void *mxGetImagData(const mxArray *a);
double mxGetScalar(const mxArray *a);
mxClassID mxGetClassID(const mxArray *a);
const char *mxGetClassName(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsSparse(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsNumeric(const mxArray *a);
bool mxIsLogical(const mxArray *a);
bool mxIsEmpty(const mxArray *a);
bool mxIsChar(const mxArray *a);
// Copies a char array into buf (at most size - 1 characters and a NUL);
// nonzero when it does not fit or is not a char array.
int mxGetString(const mxArray *a, char *buf, mwSize size);
// A 1 x n char array of the text.
mxArray *mxCreateString(const char *text);
void *mxMalloc(std::size_t bytes);
void *mxCalloc(std::size_t count, std::size_t size);
void mxFree(void *p);
[[noreturn]] void mexErrMsgTxt(const char *message);
// Raises an error with an identifier (printf-style message).
[[noreturn]] void mexErrMsgIdAndTxt(const char *id, const char *format, ...);
// Records a warning (printf-style message) in standin::warnings().
void mexWarnMsgIdAndTxt(const char *id, const char *format, ...);
int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                  const char *name);
// The same, but an error of the host function (or a nonzero status) comes
// back as an array standing for the exception (a 1 x 1 struct, which the
// caller destroys) instead of ending the call; null when it succeeded.
mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                               const char *name);

// The signature every entry point has.
typedef void (*EntryFn)(int nlhs, mxArray *plhs[], int nrhs,
                        const mxArray *prhs[]);

namespace standin {

// Creates an array of any class; values (and the imaginary plane when
// complex) are zero-filled doubles.  `sparse` marks a sparse double array.
mxArray *createArray(mxClassID cls, std::size_t m, std::size_t n,
                     bool complex = false, bool sparse = false);
// The same with any number of dimensions (at least one).
mxArray *createArray(mxClassID cls, const std::vector<std::size_t> &dims,
                     bool complex = false, bool sparse = false);

// The stored values of an array of any class (the test side's way to fill
// arrays that entries may only read through mxGetScalar).
double *values(mxArray *a);
// The same for the imaginary values (null for a real array).
double *imagValues(mxArray *a);

// Number of arrays created and not yet destroyed.
long liveArrays();
// Number of mxMalloc / mxCalloc blocks not yet freed.
long liveBlocks();

// Runs an entry as a host would: returns the error message when the entry
// raised one, nothing when it returned normally.  Slots of plhs that the
// entry did not fill are left null.
std::optional<std::string> call(EntryFn entry, int nlhs, mxArray *plhs[],
                                int nrhs, const mxArray *prhs[]);

// What the last call did besides its outputs.
struct CallRecord {
  // The error was raised by the host itself (a host function that failed,
  // an allocation it could not make), not by the entry's mexErrMsgTxt.
  bool hostRaised = false;
  // The identifier of the error (empty when it had none, or no error).
  std::string errorId;
  // Arrays (besides the output slots) and blocks the host reclaimed
  // because the call ended in an error while they were alive.
  long reclaimedArrays = 0;
  long reclaimedBlocks = 0;
  // Array creations and mxMalloc / mxCalloc calls made during the call,
  // by the entry and by the host functions it called.
  long allocations = 0;
  // The host functions called, in order, separated by spaces.
  std::string hostCalls;
  // Wall-clock seconds the call spent inside host functions.
  double hostSeconds = 0.0;
};
const CallRecord &lastCall();

// Host behaviour switches, for tests of the entries' handling of what a
// real host may do.
struct Behaviour {
  // A host function result whose imaginary parts are all zero is returned
  // as a real array (as some hosts do).
  bool dropZeroImaginary = false;
  // "sort" returns this order vector instead of the true one (for tests of
  // the check applied to it); empty means no override.
  std::optional<std::string> sortFault;  // "duplicate", "range", "short", "fraction"

  // A host function that misbehaves: on its `occurrence`-th call within a
  // call of an entry (1 = first, 0 = every call) it
  enum class Misdeed {
    Raise,      // raises an error (as a shadowing user function may)
    Reshape,    // returns arrays of the dimensions `dims`, zero-filled
    Single,     // returns its results as class single
    Empty,      // returns [] (0 x 0 double)
    Status,     // returns a nonzero status and leaves the output slots null
    Nothing,    // returns status 0 and leaves the output slots null
  };
  struct HostFault {
    std::string function;  // "fftshift", "fft2", "ifft2" or "sort"
    int occurrence = 0;
    Misdeed misdeed = Misdeed::Raise;
    std::vector<std::size_t> dims;  // for Reshape
  };
  std::optional<HostFault> hostFault;
  // "which", which an entry asks where a misbehaving host function came
  // from, answers "standin/<name>"; with this set it misbehaves instead:
  // Raise, Status and Nothing as above, any other misdeed returns a 2 x 3
  // double array.
  std::optional<Misdeed> whichFault;
  // The n-th array creation or mxMalloc / mxCalloc of a call (counting those
  // the host functions make) raises the host's out-of-memory error; 0 = none.
  long failAllocation = 0;
  // call() hashes every input before and after the call and ends the
  // process when an entry wrote into one; hashing takes longer than many
  // calls, so benchmarks that time call() turn it off.
  bool checkInputs = true;
};
Behaviour &behaviour();

// Runs every hook registered with mexAtExit and forgets them, as a host
// does when it clears the modules; state a module keeps for the rest of
// its load (its warnings issued once) starts anew.
void unloadModules();
// How many times unloadModules() ran.
long moduleLoads();

// The warnings entries have issued: how many, and the last one (as a
// host's lastwarn keeps it).  Tests reset it; its size does not grow with
// the number of warnings.
struct Warnings {
  long count = 0;
  std::string lastId, lastMessage;
};
Warnings &warnings();

}  // namespace standin
