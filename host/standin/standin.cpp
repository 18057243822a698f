// Stand-in host: arrays, errors and the host functions "fftshift", "ifft2",
// "fft2" (computed with FFTW) and "sort" (stable, ascending, NaN last).
#include "standin.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_set>
#include <vector>

struct mxArray {
  mxClassID cls;
  bool sparse;
  std::size_t m, n;
  double *re;  // m*n values (class tag says how a host would store them)
  double *im;  // null for a real array
};

namespace standin {
namespace {

struct HostError {
  std::string message;
};

std::unordered_set<const mxArray *> &live() {
  static std::unordered_set<const mxArray *> set;
  return set;
}

[[noreturn]] void fatal(const char *what) {
  std::fprintf(stderr, "stand-in host: %s\n", what);
  std::abort();
}

const mxArray *checked(const mxArray *a) {
  if (a == nullptr || live().count(a) == 0) fatal("use of an array that is not alive");
  return a;
}

double *zeroPlane(std::size_t count) {
  // Exactly count elements, so a sanitizer sees any read past the end; an
  // empty plane still gets a valid pointer.
  double *p = static_cast<double *>(std::calloc(count > 0 ? count : 1, sizeof(double)));
  if (p == nullptr) mexErrMsgTxt("out of memory");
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
  mix(a->re, a->m * a->n);
  if (a->im != nullptr) mix(a->im, a->m * a->n);
  return h ^ (a->m * 31 + a->n);
}

mxArray *copyShape(const mxArray *a, bool complex) {
  return mxCreateDoubleMatrix(a->m, a->n, complex ? mxCOMPLEX : mxREAL);
}

void dropZeroImaginary(mxArray *a) {
  if (!behaviour().dropZeroImaginary || a->im == nullptr) return;
  std::size_t count = a->m * a->n;
  for (std::size_t i = 0; i < count; ++i)
    if (a->im[i] != 0.0) return;
  std::free(a->im);
  a->im = nullptr;
}

mxArray *fftshift(const mxArray *in) {
  mxArray *out = copyShape(in, in->im != nullptr);
  const std::size_t m = in->m, n = in->n;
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
// the exp(+2*pi*i...) sign and the 1/(m*n) scaling.
mxArray *fft2(const mxArray *in, bool inverse) {
  const std::size_t m = in->m, n = in->n;
  mxArray *out = copyShape(in, true);
  if (m == 0 || n == 0) return out;
  std::vector<double> zeros;
  double *ri = in->re;
  double *ii = in->im;
  if (ii == nullptr) {
    zeros.assign(m * n, 0.0);
    ii = zeros.data();
  }
  fftw_iodim dims[2] = {{static_cast<int>(n), static_cast<int>(m), static_cast<int>(m)},
                        {static_cast<int>(m), 1, 1}};
  // FFTW's split transforms are forward; swapping real and imaginary planes
  // on input and output gives the inverse (unscaled) transform.
  fftw_plan plan = inverse
      ? fftw_plan_guru_split_dft(2, dims, 0, nullptr, ii, ri, out->im, out->re, FFTW_ESTIMATE)
      : fftw_plan_guru_split_dft(2, dims, 0, nullptr, ri, ii, out->re, out->im, FFTW_ESTIMATE);
  if (plan == nullptr) fatal("FFTW could not plan a transform");
  if (inverse)
    fftw_execute_split_dft(plan, ii, ri, out->im, out->re);
  else
    fftw_execute_split_dft(plan, ri, ii, out->re, out->im);
  fftw_destroy_plan(plan);
  if (inverse) {
    const double scale = 1.0 / (static_cast<double>(m) * static_cast<double>(n));
    for (std::size_t i = 0; i < m * n; ++i) {
      out->re[i] *= scale;
      out->im[i] *= scale;
    }
  }
  return out;
}

void sort(const mxArray *in, mxArray *plhs[], int nlhs) {
  const std::size_t count = in->m * in->n;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  const double *key = in->re;
  std::stable_sort(order.begin(), order.end(), [key](std::size_t a, std::size_t b) {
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
  if (fault && count > 0) {
    if (*fault == "duplicate" && count > 1) index->re[count - 1] = index->re[0];
    if (*fault == "range") index->re[0] = static_cast<double>(count + 1);
    if (*fault == "fraction") index->re[0] = 0.5;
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

}  // namespace

Behaviour &behaviour() {
  static Behaviour b;
  return b;
}

Warnings &warnings() {
  static Warnings w;
  return w;
}

mxArray *createArray(mxClassID cls, std::size_t m, std::size_t n, bool complex, bool sparse) {
  mxArray *a = new mxArray{cls, sparse, m, n, zeroPlane(m * n), nullptr};
  if (complex) a->im = zeroPlane(m * n);
  live().insert(a);
  return a;
}

double *values(mxArray *a) { return const_cast<double *>(checked(a)->re); }

long liveArrays() { return static_cast<long>(live().size()); }

std::optional<std::string> call(EntryFn entry, int nlhs, mxArray *plhs[], int nrhs,
                                const mxArray *prhs[]) {
  std::vector<std::uint64_t> before(static_cast<std::size_t>(nrhs));
  for (int i = 0; i < nrhs; ++i) before[i] = fingerprint(checked(prhs[i]));
  const int slots = nlhs > 1 ? nlhs : 1;  // a host always offers one output slot
  for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  std::optional<std::string> error;
  try {
    entry(nlhs, plhs, nrhs, prhs);
  } catch (const HostError &e) {
    error = e.message;
  }
  for (int i = 0; i < nrhs; ++i)
    if (fingerprint(prhs[i]) != before[i]) fatal("an entry wrote into one of its inputs");
  if (error) {
    // A host frees what an entry stored before raising an error.
    for (int i = 0; i < slots; ++i)
      if (plhs[i] != nullptr) {
        mxDestroyArray(plhs[i]);
        plhs[i] = nullptr;
      }
  }
  return error;
}

}  // namespace standin

using standin::checked;

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return standin::createArray(mxDOUBLE_CLASS, m, n, complexity == mxCOMPLEX, false);
}

void mxDestroyArray(mxArray *a) {
  if (a == nullptr) return;
  if (standin::live().erase(a) == 0) standin::fatal("destroying an array that is not alive");
  std::free(a->re);
  std::free(a->im);
  delete a;
}

std::size_t mxGetM(const mxArray *a) { return checked(a)->m; }
std::size_t mxGetN(const mxArray *a) { return checked(a)->n; }
std::size_t mxGetNumberOfElements(const mxArray *a) { return checked(a)->m * a->n; }

double *mxGetPr(const mxArray *a) {
  if (checked(a)->cls != mxDOUBLE_CLASS || a->sparse)
    standin::fatal("mxGetPr on an array that is not a dense double array");
  return a->re;
}

double *mxGetPi(const mxArray *a) {
  if (checked(a)->cls != mxDOUBLE_CLASS || a->sparse)
    standin::fatal("mxGetPi on an array that is not a dense double array");
  return a->im;
}

double mxGetScalar(const mxArray *a) {
  if (checked(a)->cls == mxCELL_CLASS || a->cls == mxSTRUCT_CLASS)
    standin::fatal("mxGetScalar on a cell or struct array");
  return a->m * a->n == 0 ? 0.0 : a->re[0];
}

mxClassID mxGetClassID(const mxArray *a) { return checked(a)->cls; }
bool mxIsDouble(const mxArray *a) { return checked(a)->cls == mxDOUBLE_CLASS; }
bool mxIsSparse(const mxArray *a) { return checked(a)->sparse; }
bool mxIsComplex(const mxArray *a) { return checked(a)->im != nullptr; }
bool mxIsNumeric(const mxArray *a) {
  mxClassID c = checked(a)->cls;
  return c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS || c == mxINT32_CLASS;
}
bool mxIsLogical(const mxArray *a) { return checked(a)->cls == mxLOGICAL_CLASS; }
bool mxIsEmpty(const mxArray *a) { return checked(a)->m * a->n == 0; }

void mexErrMsgTxt(const char *message) { throw standin::HostError{message}; }

void mexWarnMsgIdAndTxt(const char *id, const char *format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  standin::Warnings &w = standin::warnings();
  ++w.count;
  w.lastId = id;
  w.lastMessage = message;
}

int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name) {
  if (nrhs != 1 || nlhs < 1) mexErrMsgTxt("stand-in host: host functions take one input");
  const mxArray *in = checked(prhs[0]);
  if (in->cls != mxDOUBLE_CLASS || in->sparse) mexErrMsgTxt("stand-in host: double input expected");
  if (std::strcmp(name, "sort") == 0) {
    standin::sort(in, plhs, nlhs);
    return 0;
  }
  mxArray *out = nullptr;
  if (std::strcmp(name, "fftshift") == 0)
    out = standin::fftshift(in);
  else if (std::strcmp(name, "fft2") == 0)
    out = standin::fft2(in, false);
  else if (std::strcmp(name, "ifft2") == 0)
    out = standin::fft2(in, true);
  else
    mexErrMsgTxt("stand-in host: unknown host function");
  standin::dropZeroImaginary(out);
  plhs[0] = out;
  return 0;
}
