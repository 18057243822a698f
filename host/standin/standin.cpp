// Stand-in host: arrays, the host's allocator, errors and the host functions
// "fftshift", "ifft2", "fft2" (computed with FFTW, or with the stand-in's
// own FFT where FFTW is not built in) and "sort" (stable, ascending, NaN
// last), with the faults of Behaviour.
#include "standin.h"

#include "fft.h"

#if defined(GAUSSGRID_STANDIN_FFTW)
#include <fftw3.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct mxArray {
  mxClassID cls;
  bool sparse;
  std::vector<mwSize> dims;  // at least two; no trailing 1 beyond the second
  std::size_t count;         // product of dims
  double *re;  // count values (class tag says how a host would store them)
  double *im;  // null for a real array
  // A single array's values as floats, made by mxGetData / mxGetImagData.
  float *singleRe = nullptr, *singleIm = nullptr;
};

namespace standin {
namespace {

struct HostError {
  std::string message;
  bool byHost;  // raised by the host itself, not through mexErrMsgTxt
  std::string id;
};

// Registry of existing arrays, inside or outside a call. createArray inserts and mxDestroyArray
// erases, so checked() can recognise a stale pointer by looking it up without reading through it.
std::unordered_set<const mxArray *> &live() {
  static std::unordered_set<const mxArray *> set;
  return set;
}

std::unordered_set<void *> &liveBlockSet() {
  static std::unordered_set<void *> set;
  return set;
}

// What the running call has made and not yet released, which the host
// reclaims when the call ends in an error.
struct CallState {
  bool active = false;
  long allocations = 0;
  std::unordered_set<mxArray *> arrays;
  std::unordered_set<void *> blocks;
  std::unordered_map<std::string, int> hostCalls;  // calls so far, by function
};

// One shared state for the program, which is why call() refuses to nest. call() resets it before
// and after each entry, so the counts in hostCalls start again from zero.
CallState &state() {
  static CallState s;
  return s;
}

CallRecord &record() {
  static CallRecord r;
  return r;
}

// Misuse of the interface aborts instead of throwing, so that call() cannot pass it off as an
// ordinary error message from the entry.
[[noreturn]] void fatal(const char *what) {
  std::fprintf(stderr, "stand-in host: %s\n", what);
  std::abort();
}

// An error the host raises itself; control never returns to the entry.
[[noreturn]] void hostError(const std::string &message) { throw HostError{message, true, ""}; }

// Counts an allocation of the running call; the one Behaviour names fails
// with the host's out-of-memory error.
void allocation(std::size_t bytes) {
  // Arrays made outside a call, such as a test's inputs, are neither counted nor made to fail. The
  // count is raised before the comparison, so the first allocation is number 1 and a
  // failAllocation of 0 matches none.
  CallState &s = state();
  if (!s.active) return;
  ++s.allocations;
  if (s.allocations == behaviour().failAllocation)
    hostError("out of memory: the host could not allocate " + std::to_string(bytes) + " bytes");
}

const mxArray *checked(const mxArray *a) {
  if (a == nullptr || live().count(a) == 0) fatal("use of an array that is not alive");
  return a;
}

double *zeroPlane(std::size_t count) {
  // Exactly count elements, so a sanitizer sees any read past the end; an
  // empty plane still gets a valid pointer.
  double *p = static_cast<double *>(std::calloc(count > 0 ? count : 1, sizeof(double)));
  if (p == nullptr) hostError("out of memory");
  return p;
}

// A content hash of an array's planes, to verify that entries leave their
// inputs untouched.
std::uint64_t fingerprint(const mxArray *a) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const double *p, std::size_t n) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < n * sizeof(double); ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  if (a->re != nullptr) mix(a->re, a->count);
  if (a->im != nullptr) mix(a->im, a->count);
  for (mwSize d : a->dims) h = (h ^ d) * 1099511628211ull;
  return h;
}

mxArray *copyShape(const mxArray *a, bool complex) {
  return createArray(mxDOUBLE_CLASS, a->dims, complex, false);
}

// Turns a complex result into a real one when no imaginary value differs from zero; -0.0 counts as
// zero, while a NaN keeps the plane. Callers must then expect mxGetPi to return null.
void dropZeroImaginary(mxArray *a) {
  if (!behaviour().dropZeroImaginary || a->im == nullptr) return;
  std::size_t count = a->count;
  for (std::size_t i = 0; i < count; ++i)
    if (a->im[i] != 0.0) return;
  std::free(a->im);
  a->im = nullptr;
}

// Moves index 0 to n / 2, rounded down, in both dimensions. With n = 5, column 0 goes to 2 and
// column 3 to (3 + 2) % 5 = 0; with n = 4, columns 0 and 2 change places. An empty dimension skips
// its loop, so the remainder is not taken by zero.
mxArray *fftshift(const mxArray *in) {
  mxArray *out = copyShape(in, in->im != nullptr);
  const std::size_t m = in->dims[0], n = in->dims[1];
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t cc = (c + n / 2) % n;
    for (std::size_t r = 0; r < m; ++r) {
      std::size_t rr = (r + m / 2) % m;
      out->re[rr + cc * m] = in->re[r + c * m];
      if (in->im != nullptr) out->im[rr + cc * m] = in->im[r + c * m];
    }
  }
  return out;
}

// 2-D DFT of a column-major m x n array with split planes; `inverse` selects
// the exp(+2*pi*i...) sign and the 1/(m*n) scaling.  FFTW picks its codelets
// by the alignment of the arrays it is given, and their last bits differ:
// the transform runs on aligned copies, so that equal inputs give equal
// bits wherever they are stored.
mxArray *fft2(const mxArray *in, bool inverse) {
  const std::size_t m = in->dims[0], n = in->dims[1];
  mxArray *out = copyShape(in, true);
  if (m == 0 || n == 0) return out;
#if !defined(GAUSSGRID_STANDIN_FFTW)
  ownFft2(m, n, in->re, in->im, out->re, out->im, inverse);
#else
  const std::size_t count = m * n;
  double *buffer = static_cast<double *>(fftw_malloc(4 * count * sizeof(double)));
  if (buffer == nullptr) fatal("FFTW could not allocate a transform's buffers");
  double *ri = buffer, *ii = buffer + count, *ro = buffer + 2 * count, *io = buffer + 3 * count;
  std::memcpy(ri, in->re, count * sizeof(double));
  if (in->im != nullptr)
    std::memcpy(ii, in->im, count * sizeof(double));
  else
    std::fill(ii, ii + count, 0.0);
  fftw_iodim dims[2] = {{static_cast<int>(n), static_cast<int>(m), static_cast<int>(m)},
                        {static_cast<int>(m), 1, 1}};
  // FFTW's split transforms are forward; swapping real and imaginary planes
  // on input and output gives the inverse (unscaled) transform.
  fftw_plan plan = inverse
      ? fftw_plan_guru_split_dft(2, dims, 0, nullptr, ii, ri, io, ro, FFTW_ESTIMATE)
      : fftw_plan_guru_split_dft(2, dims, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
  if (plan == nullptr) fatal("FFTW could not plan a transform");
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  const double scale = inverse ? 1.0 / (static_cast<double>(m) * static_cast<double>(n)) : 1.0;
  for (std::size_t i = 0; i < count; ++i) {
    out->re[i] = inverse ? ro[i] * scale : ro[i];
    out->im[i] = inverse ? io[i] * scale : io[i];
  }
  fftw_free(buffer);
#endif
  return out;
}

// Sorts all elements as one list in storage order and reports positions counted from 1. Keys {3,
// NaN, 1} give order {2, 0, 1}, sorted values {1, 3, NaN} and index values {3, 1, 2}.
void sort(const mxArray *in, mxArray *plhs[], int nlhs) {
  const std::size_t count = in->count;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  const double *key = in->re;
  std::stable_sort(order.begin(), order.end(), [key](std::size_t a, std::size_t b) {
    // With NaN in b, a goes first unless it is NaN too, so NaNs are equal to each other and after
    // every number. A plain < would make NaN equal to everything, which is not the consistent
    // ordering stable_sort requires.
    if (std::isnan(key[b])) return !std::isnan(key[a]);
    return key[a] < key[b];
  });
  mxArray *sorted = copyShape(in, false);
  mxArray *index = copyShape(in, false);
  for (std::size_t i = 0; i < count; ++i) {
    sorted->re[i] = key[order[i]];
    index->re[i] = static_cast<double>(order[i] + 1);
  }
  const std::optional<std::string> &fault = behaviour().sortFault;
  // The faults spoil only the order vector; the sorted keys stay correct. For four keys, "range"
  // writes 5 into the first element, and "duplicate" copies the first element over the last.
  if (fault && count > 0) {
    if (*fault == "duplicate" && count > 1) index->re[count - 1] = index->re[0];
    if (*fault == "range") index->re[0] = static_cast<double>(count + 1);
    if (*fault == "fraction") index->re[0] = 0.5;
    // The replacement is a zero-filled column one element too short. Creating it counts as a
    // further allocation of the running call.
    if (*fault == "short") {
      mxDestroyArray(index);
      index = mxCreateDoubleMatrix(count - 1, 1, mxREAL);
    }
  }
  plhs[0] = sorted;
  if (nlhs > 1)
    plhs[1] = index;
  else
    mxDestroyArray(index);
}

// Replaces the results in out[0 .. nlhs-1] by what the misdeed makes of
// them.
// "which" of a function name: "standin/<name>", where the stand-in's own
// functions live, or Behaviour::whichFault's misdeed.
int which(const mxArray *nameArg, mxArray *out[]) {
  out[0] = nullptr;
  std::string &calls = record().hostCalls;
  calls += (calls.empty() ? "" : " ") + std::string("which");
  if (const std::optional<Behaviour::Misdeed> &f = behaviour().whichFault) {
    if (*f == Behaviour::Misdeed::Raise) hostError("which: error raised by the host function");
    if (*f == Behaviour::Misdeed::Status) return 1;
    if (*f == Behaviour::Misdeed::Nothing) return 0;
    out[0] = mxCreateDoubleMatrix(2, 3, mxREAL);
    return 0;
  }
  std::string text = "standin/";
  for (std::size_t i = 0; i < nameArg->count; ++i) text += static_cast<char>(nameArg->re[i]);
  out[0] = mxCreateString(text.c_str());
  return 0;
}

// Replaces the results in out[0 .. nlhs-1] by what the misdeed makes of
// them.
void misbehave(const Behaviour::HostFault &f, mxArray *out[], int nlhs) {
  for (int i = 0; i < nlhs; ++i) {
    mxArray *&a = out[i];
    if (a == nullptr) continue;
    // Only the class tag changes and the values stay in place. That is enough for mxIsDouble to
    // answer false and for mxGetPr to abort.
    if (f.misdeed == Behaviour::Misdeed::Single) {
      a->cls = mxSINGLE_CLASS;
      continue;
    }
    // Read before the array is destroyed, so that a Reshape result is complex exactly when the
    // result it replaces was.
    const bool complex = a->im != nullptr;
    mxDestroyArray(a);
    a = f.misdeed == Behaviour::Misdeed::Reshape
        ? createArray(mxDOUBLE_CLASS, f.dims, complex, false)
        : mxCreateDoubleMatrix(0, 0, mxREAL);
  }
}

}  // namespace

// Settings persist from one call to the next, since call() does not reset them. A test that sets a
// fault must clear it before the next case.
Behaviour &behaviour() {
  static Behaviour b;
  return b;
}

Warnings &warnings() {
  static Warnings w;
  return w;
}

mxArray *createArray(mxClassID cls, std::size_t m, std::size_t n, bool complex, bool sparse) {
  return createArray(cls, std::vector<std::size_t>{m, n}, complex, sparse);
}

mxArray *createArray(mxClassID cls, const std::vector<std::size_t> &dims, bool complex,
                     bool sparse) {
  std::vector<mwSize> d(dims.begin(), dims.end());
  while (d.size() < 2) d.push_back(1);
  while (d.size() > 2 && d.back() == 1) d.pop_back();
  std::size_t count = 1;
  // A sparse array beyond 2^28 elements, or a dense one of 2^31 elements or
  // more made by a test, is held without values: it stands for an array
  // whose size the entries must refuse, or carry at full width, before
  // reading it.  An entry or host function asking for such a dense array
  // gets the host's out-of-memory error, which names the dimensions asked
  // for.
  const std::size_t limit = sparse ? std::size_t{1} << 28 : (std::size_t{1} << 31) - 1;
  bool huge = false, empty = false;
  for (mwSize e : d) {
    huge = huge || (e != 0 && count > limit / e);
    empty = empty || e == 0;
    count *= e;
  }
  if (huge && !empty) {
    if (!sparse && state().active) {
      std::string dims;
      for (mwSize e : d) dims += (dims.empty() ? "" : " x ") + std::to_string(e);
      allocation(0);
      hostError("out of memory: the host could not make a " + dims + " array");
    }
    allocation(0);
    mxArray *a = new mxArray{cls, sparse, d, count, nullptr, nullptr};
    live().insert(a);
    if (state().active) state().arrays.insert(a);
    return a;
  }
  allocation(count * sizeof(double) * (complex ? 2 : 1));
  mxArray *a = new mxArray{cls, sparse, d, count, zeroPlane(count), nullptr};
  if (complex) {
    try {
      a->im = zeroPlane(count);
    } catch (...) {
      std::free(a->re);
      delete a;
      throw;
    }
  }
  live().insert(a);
  if (state().active) state().arrays.insert(a);
  return a;
}

double *values(mxArray *a) {
  if (checked(a)->re == nullptr) fatal("values of an array held without them");
  return a->re;
}

double *imagValues(mxArray *a) { return checked(a)->im; }

namespace {
long loads = 0;
}
long moduleLoads() { return loads; }

long liveArrays() { return static_cast<long>(live().size()); }
long liveBlocks() { return static_cast<long>(liveBlockSet().size()); }
const CallRecord &lastCall() { return record(); }

std::optional<std::string> call(EntryFn entry, int nlhs, mxArray *plhs[], int nrhs,
                                const mxArray *prhs[]) {
  const bool checkInputs = behaviour().checkInputs;
  std::vector<std::uint64_t> before(static_cast<std::size_t>(nrhs));
  for (int i = 0; i < nrhs; ++i) {
    checked(prhs[i]);
    if (checkInputs) before[i] = fingerprint(prhs[i]);
  }
  const int slots = nlhs > 1 ? nlhs : 1;  // a host always offers one output slot
  for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  CallState &s = state();
  if (s.active) fatal("an entry called while another one runs");
  s = CallState{};
  s.active = true;
  record() = CallRecord{};
  std::optional<std::string> error;
  try {
    entry(nlhs, plhs, nrhs, prhs);
  } catch (const HostError &e) {
    error = e.message;
    record().hostRaised = e.byHost;
    record().errorId = e.id;
  }
  s.active = false;
  record().allocations = s.allocations;
  for (int i = 0; i < nrhs && checkInputs; ++i)
    if (fingerprint(prhs[i]) != before[i]) fatal("an entry wrote into one of its inputs");
  if (error) {
    // A host frees what an entry stored before raising an error, and
    // reclaims whatever else the call made and still held.
    for (int i = 0; i < slots; ++i)
      if (plhs[i] != nullptr) {
        mxDestroyArray(plhs[i]);
        plhs[i] = nullptr;
      }
    record().reclaimedArrays = static_cast<long>(s.arrays.size());
    record().reclaimedBlocks = static_cast<long>(s.blocks.size());
    const std::vector<mxArray *> arrays(s.arrays.begin(), s.arrays.end());
    for (mxArray *a : arrays) mxDestroyArray(a);
    const std::vector<void *> blocks(s.blocks.begin(), s.blocks.end());
    for (void *p : blocks) mxFree(p);
  }
  s = CallState{};
  return error;
}

}  // namespace standin

using standin::checked;

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return standin::createArray(mxDOUBLE_CLASS, m, n, complexity == mxCOMPLEX, false);
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid,
                              mxComplexity complexity) {
  return standin::createArray(classid, std::vector<std::size_t>(dims, dims + ndim),
                              complexity == mxCOMPLEX, false);
}

mxArray *mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID cls,
                                     mxComplexity complexity) {
  if (cls != mxDOUBLE_CLASS) standin::fatal("uninitialised arrays of a class other than double");
  mxArray *a = standin::createArray(mxDOUBLE_CLASS, m, n, complexity == mxCOMPLEX, false);
  const double garbage = std::nan("0x5a5");
  for (std::size_t i = 0; i < a->count; ++i) {
    a->re[i] = garbage;
    if (a->im != nullptr) a->im[i] = garbage;
  }
  return a;
}

namespace standin {
namespace {
std::vector<void (*)()> &exitHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
}  // namespace

void unloadModules() {
  ++loads;
  const std::vector<void (*)()> hooks = exitHooks();
  exitHooks().clear();
  for (void (*hook)() : hooks) hook();
}
}  // namespace standin

int mexAtExit(void (*hook)()) {
  for (void (*h)() : standin::exitHooks())
    if (h == hook) return 0;
  standin::exitHooks().push_back(hook);
  return 0;
}

void mxDestroyArray(mxArray *a) {
  if (a == nullptr) return;
  if (standin::live().erase(a) == 0) standin::fatal("destroying an array that is not alive");
  standin::state().arrays.erase(a);
  std::free(a->re);
  std::free(a->im);
  std::free(a->singleRe);
  std::free(a->singleIm);
  delete a;
}

std::size_t mxGetM(const mxArray *a) { return checked(a)->dims[0]; }
// Multiplies all dimensions after the first, so a 24 x 16 x 2 array reports 32 columns. Code that
// needs a true matrix must check mxGetNumberOfDimensions as well.
std::size_t mxGetN(const mxArray *a) {
  std::size_t n = 1;
  for (std::size_t d = 1; d < checked(a)->dims.size(); ++d) n *= a->dims[d];
  return n;
}
std::size_t mxGetNumberOfElements(const mxArray *a) { return checked(a)->count; }
mwSize mxGetNumberOfDimensions(const mxArray *a) { return checked(a)->dims.size(); }
const mwSize *mxGetDimensions(const mxArray *a) { return checked(a)->dims.data(); }

namespace {
// An entry reading the planes of an array held without values has read an
// array it should have refused.
const mxArray *withValues(const mxArray *a, const char *caller) {
  if (checked(a)->re == nullptr)
    standin::fatal((std::string(caller) + " on an array held without values").c_str());
  return a;
}
}  // namespace

double *mxGetPr(const mxArray *a) {
  if (checked(a)->cls != mxDOUBLE_CLASS || a->sparse)
    standin::fatal("mxGetPr on an array that is not a dense double array");
  return withValues(a, "mxGetPr")->re;
}

double *mxGetPi(const mxArray *a) {
  if (checked(a)->cls != mxDOUBLE_CLASS || a->sparse)
    standin::fatal("mxGetPi on an array that is not a dense double array");
  return withValues(a, "mxGetPi")->im;
}

namespace {
// The floats of a single array's plane, rounded from the stored doubles.
float *singlePlane(const double *values, float *&plane, std::size_t count) {
  if (values == nullptr) return nullptr;
  if (plane == nullptr) {
    plane = static_cast<float *>(std::calloc(count > 0 ? count : 1, sizeof(float)));
    if (plane == nullptr) standin::fatal("out of memory for a single plane");
  }
  for (std::size_t i = 0; i < count; ++i) plane[i] = static_cast<float>(values[i]);
  return plane;
}
}  // namespace

namespace {
// The real or imaginary plane of a dense double or single array.
void *dataPlane(const mxArray *a, bool imaginary, const char *caller) {
  if (checked(a)->cls == mxDOUBLE_CLASS && !a->sparse)
    return imaginary ? withValues(a, caller)->im : withValues(a, caller)->re;
  if (a->cls != mxSINGLE_CLASS || a->sparse)
    standin::fatal((std::string(caller) + " on an unsupported array").c_str());
  mxArray *w = const_cast<mxArray *>(withValues(a, caller));
  return imaginary ? singlePlane(w->im, w->singleIm, w->count)
                   : singlePlane(w->re, w->singleRe, w->count);
}
}  // namespace

void *mxGetData(const mxArray *a) { return dataPlane(a, false, "mxGetData"); }
void *mxGetImagData(const mxArray *a) { return dataPlane(a, true, "mxGetImagData"); }

double mxGetScalar(const mxArray *a) {
  if (checked(a)->cls == mxCELL_CLASS || a->cls == mxSTRUCT_CLASS)
    standin::fatal("mxGetScalar on a cell or struct array");
  if (a->re == nullptr) standin::fatal("mxGetScalar on an array held without values");
  if (a->count == 0) return 0.0;
  return a->cls == mxSINGLE_CLASS ? static_cast<double>(static_cast<float>(a->re[0])) : a->re[0];
}

mxClassID mxGetClassID(const mxArray *a) { return checked(a)->cls; }
const char *mxGetClassName(const mxArray *a) {
  switch (checked(a)->cls) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT32_CLASS: return "int32";
    default: return "unknown";
  }
}
bool mxIsDouble(const mxArray *a) { return checked(a)->cls == mxDOUBLE_CLASS; }
bool mxIsSparse(const mxArray *a) { return checked(a)->sparse; }
bool mxIsComplex(const mxArray *a) { return checked(a)->im != nullptr; }
bool mxIsNumeric(const mxArray *a) {
  mxClassID c = checked(a)->cls;
  return c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS || c == mxINT32_CLASS;
}
bool mxIsLogical(const mxArray *a) { return checked(a)->cls == mxLOGICAL_CLASS; }
bool mxIsEmpty(const mxArray *a) {
  for (mwSize d : checked(a)->dims)
    if (d == 0) return true;
  return false;
}

bool mxIsChar(const mxArray *a) { return checked(a)->cls == mxCHAR_CLASS; }

int mxGetString(const mxArray *a, char *buf, mwSize size) {
  if (checked(a)->cls != mxCHAR_CLASS || size == 0) return 1;
  const std::size_t n = a->count < size - 1 ? a->count : size - 1;
  for (std::size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(a->re[i]);
  buf[n] = '\0';
  return n == a->count ? 0 : 1;
}

mxArray *mxCreateString(const char *text) {
  const std::size_t n = std::strlen(text);
  mxArray *a = standin::createArray(mxCHAR_CLASS, 1, n);
  for (std::size_t i = 0; i < n; ++i) a->re[i] = static_cast<unsigned char>(text[i]);
  return a;
}

void *mxMalloc(std::size_t bytes) {
  standin::allocation(bytes);
  // A request for zero bytes still yields a real block with an address of its own, to be
  // registered and freed like the others.
  void *p = std::malloc(bytes > 0 ? bytes : 1);
  if (p == nullptr) standin::hostError("out of memory");
  standin::liveBlockSet().insert(p);
  if (standin::state().active) standin::state().blocks.insert(p);
  return p;
}

void *mxCalloc(std::size_t count, std::size_t size) {
  standin::allocation(count * size);
  void *p = std::calloc(count > 0 ? count : 1, size > 0 ? size : 1);
  if (p == nullptr) standin::hostError("out of memory");
  standin::liveBlockSet().insert(p);
  if (standin::state().active) standin::state().blocks.insert(p);
  return p;
}

void mxFree(void *p) {
  if (p == nullptr) return;
  if (standin::liveBlockSet().erase(p) == 0) standin::fatal("freeing a block that is not alive");
  // Without this, an error later in the call would make call() free the same block again. Blocks
  // made outside the call are not in the set, and erasing them does nothing.
  standin::state().blocks.erase(p);
  std::free(p);
}

void mexErrMsgTxt(const char *message) { throw standin::HostError{message, false, ""}; }

namespace {
// A printf-style message, as a host formats it.
std::string formatted(const char *format, va_list args) {
  char message[1024];
  std::vsnprintf(message, sizeof message, format, args);
  return message;
}
}  // namespace

void mexErrMsgIdAndTxt(const char *id, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = formatted(format, args);
  va_end(args);
  throw standin::HostError{message, false, id};
}

void mexWarnMsgIdAndTxt(const char *id, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = formatted(format, args);
  va_end(args);
  standin::Warnings &w = standin::warnings();
  ++w.count;
  w.lastId = id;
  w.lastMessage = message;
}

int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name) {
  if (nrhs != 1 || nlhs < 1) standin::hostError("stand-in host: host functions take one input");
  if (std::strcmp(name, "which") == 0) return standin::which(checked(prhs[0]), plhs);
  const mxArray *in = checked(prhs[0]);
  if (in->cls != mxDOUBLE_CLASS || in->sparse || in->dims.size() != 2)
    standin::hostError("stand-in host: a 2-D double input expected");
  for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
  const auto started = std::chrono::steady_clock::now();
  struct HostClock {
    std::chrono::steady_clock::time_point t0;
    ~HostClock() {
      standin::record().hostSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
  } hostClock{started};
  const int occurrence = ++standin::state().hostCalls[name];
  std::string &calls = standin::record().hostCalls;
  calls += (calls.empty() ? "" : " ") + std::string(name);
  const std::optional<standin::Behaviour::HostFault> &fault = standin::behaviour().hostFault;
  const bool misbehaves =
      fault && fault->function == name && (fault->occurrence == 0 || fault->occurrence == occurrence);
  using Misdeed = standin::Behaviour::Misdeed;
  if (misbehaves) {
    if (fault->misdeed == Misdeed::Raise)
      standin::hostError(std::string(name) + ": error raised by the host function");
    if (fault->misdeed == Misdeed::Status) return 1;
    if (fault->misdeed == Misdeed::Nothing) return 0;
  }
  if (std::strcmp(name, "sort") == 0) {
    standin::sort(in, plhs, nlhs);
  } else {
    mxArray *out = nullptr;
    if (std::strcmp(name, "fftshift") == 0)
      out = standin::fftshift(in);
    else if (std::strcmp(name, "fft2") == 0)
      out = standin::fft2(in, false);
    else if (std::strcmp(name, "ifft2") == 0)
      out = standin::fft2(in, true);
    else
      standin::hostError("stand-in host: unknown host function");
    standin::dropZeroImaginary(out);
    plhs[0] = out;
  }
  if (misbehaves) standin::misbehave(*fault, plhs, nlhs);
  return 0;
}

mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                               const char *name) {
  try {
    if (mexCallMATLAB(nlhs, plhs, nrhs, prhs, name) == 0) return nullptr;
  } catch (const standin::HostError &) {
  }
  return standin::createArray(mxSTRUCT_CLASS, 1, 1);
}
