// Threads inside one call, for builds made with GAUSSGRID_THREADS (OpenMP);
// without it every call runs on the calling thread and these helpers reduce
// to a plain loop.  Workers never call the host, own disjoint outputs, and
// run with the caller's floating-point environment (rounding mode, no
// flush-to-zero), so results are the same for every thread count.
#pragma once

#include <cstdint>

#if defined(GAUSSGRID_STAGE_TIMING)
#include <chrono>
#endif
#if defined(GAUSSGRID_THREADS) && defined(_OPENMP)
#include <omp.h>
#define GAUSSGRID_OPENMP 1
#endif
#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace gg::threads {

// The floating-point control of the calling thread, which a new or pooled
// worker does not share: MXCSR on x86-64, FPCR on aarch64 (rounding mode,
// flush-to-zero and denormal modes); nothing elsewhere.
struct FpControl {
  std::uint64_t bits = 0;

  static FpControl current() {
    FpControl c;
#if defined(__x86_64__) || defined(_M_X64)
    c.bits = _mm_getcsr();
#elif defined(__aarch64__) && defined(__GNUC__)
    __asm__ volatile("mrs %0, fpcr" : "=r"(c.bits));
#endif
    return c;
  }

  // Makes this the control of the calling thread.
  void apply() const {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_setcsr(static_cast<unsigned int>(bits));
#elif defined(__aarch64__) && defined(__GNUC__)
    __asm__ volatile("msr fpcr, %0" : : "r"(bits));
#endif
  }
};

// Threads a call may use: the count set by setCount, else OMP_NUM_THREADS
// or the OpenMP default capped at the processors OpenMP sees and its thread
// limit (OMP_THREAD_LIMIT); always 1 in a build without threads and in the
// child of a fork.
int available();

// Largest count setCount accepts.
constexpr int kMaxForced = 256;

// Makes available() and forWork() return n (n <= 0: back to the OpenMP
// default), also beyond the core count, up to kMaxForced; for tests and
// benchmarks.  A forked child still runs on one thread.
void setCount(int n);

// Whether this process is the child of a fork made after the module was
// loaded (threaded builds on POSIX systems; false otherwise).
bool inForkedChild();

// How many of n threads (the caller's included) a parallel region can be
// given: n when a team that large has started in this module before or n
// threads can be created now (found by starting them and letting them end),
// otherwise half of those that could be, at least 1.  An OpenMP runtime
// that fails to create a thread ends the process, so no region asks for
// more.
int teamSize(int n);

// Threads for a piece of work of about `work` elementary steps: 1 below
// `perThread` steps, otherwise at most one thread per `perThread` steps,
// capped at available().  After setCount(n) it returns n for any work.
// Always at least 1.
int forWork(std::int64_t work, std::int64_t perThread);

// Timing of the parallel regions, part by part, for the benchmarks: in a
// build made with GAUSSGRID_STAGE_TIMING, run() records every region
// started between start() and stop() (at most kRegions), with the name
// last given to name(); a part may end laps of its own with lap().  In
// every other build these do nothing.
namespace profile {

constexpr int kRegions = 1024;
constexpr int kParts = 64;  // parts beyond these are not timed
constexpr int kLaps = 4;

struct Region {
  const char *name = "";
  int parts = 0;
  int team = 0;       // threads the region ran on
  double t0 = 0, t1 = 0;  // seconds, the region's start and end on the calling thread
  double start[kParts] = {}, end[kParts] = {};  // each part's start and end
  double cpu[kParts] = {};  // each part's processor time (its thread's), where known
  int laps[kParts] = {};
  const char *lapName[kParts][kLaps] = {};
  double lapEnd[kParts][kLaps] = {};
};

#if defined(GAUSSGRID_STAGE_TIMING)
inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Processor time of the calling thread in seconds (0 where unknown).
double threadCpu();
// Clears the records and records from now on; stop() ends the recording.
void start();
void stop();
// Names the regions run() starts from now on (a string that outlives the
// records).
void name(const char *stage);
// The records since start(): count() of them, record(i) each.
int count();
const Region &record(int i);
// Internal to run(): the record of a region that starts now (null when
// not recording or full), and its end.
Region *open(int parts, int team);
void close(Region *r);
// Ends the current lap of `part` in the innermost recorded region now,
// named `label`; called from inside a part.
void lap(int part, const char *label);
#else
inline void start() {}
inline void stop() {}
inline void name(const char *) {}
inline int count() { return 0; }
inline void lap(int, const char *) {}
#endif

}  // namespace profile

// run() without the timing (below).
template <typename Body>
void runParts(int n, Body body) {
#if defined(GAUSSGRID_OPENMP)
  const int team = n > 1 && !inForkedChild() ? teamSize(n) : 1;
  if (team > 1) {
    const FpControl caller = FpControl::current();
#pragma omp parallel num_threads(team)
    {
      caller.apply();
      const int t = omp_get_thread_num(), count = omp_get_num_threads();
      // OpenMP may grant fewer threads than asked: the granted ones share
      // the n parts among themselves.
      for (int part = t; part < n; part += count) body(part, n);
    }
    return;
  }
#endif
  for (int part = 0; part < n; ++part) body(part, n);
}

// Runs body(t, n) for t = 0 .. n-1, each on its own thread when n > 1, with
// the caller's floating-point control (FpControl) set on every worker; in
// a forked child all parts run in turn on the calling thread.
template <typename Body>
void run(int n, Body body) {
#if defined(GAUSSGRID_STAGE_TIMING)
  profile::Region *record = nullptr;
  {
#if defined(GAUSSGRID_OPENMP)
    const int team = n > 1 && !inForkedChild() ? teamSize(n) : 1;
#else
    const int team = 1;
#endif
    record = profile::open(n, team);
  }
  if (record != nullptr) {
    auto timed = [&body, record](int part, int parts) {
      if (part >= profile::kParts) return body(part, parts);
      const double cpu0 = profile::threadCpu();
      record->start[part] = profile::now();
      body(part, parts);
      record->end[part] = profile::now();
      record->cpu[part] = profile::threadCpu() - cpu0;
    };
    runParts(n, timed);
    profile::close(record);
    return;
  }
#endif
  runParts(n, body);
}

// Runs body(begin, end) over [0, count) in contiguous parts, one per
// thread, as forWork(count, perThread) decides; each index lies in exactly
// one part.  For loops whose iterations are independent.
template <typename Body>
void forRange(std::int64_t count, std::int64_t perThread, Body body) {
  run(forWork(count, perThread), [&](int part, int parts) {
    const std::int64_t begin = count * part / parts, end = count * (part + 1) / parts;
    if (begin < end) body(begin, end);
  });
}

}  // namespace gg::threads
