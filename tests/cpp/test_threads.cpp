// Thread counts and the process around the threads: the cap on what
// OMP_NUM_THREADS asks, forced counts under concurrent changes, teams
// larger than the address space holds, and calls in the child of a fork
// made after a threaded call.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "common/threads.h"
#include "direct_sums.h"

using namespace ggtest;

namespace {

#if defined(GAUSSGRID_OPENMP)
TEST(ThreadCount, NeverBeyondProcessorsOrThreadLimit) {
  const int before = omp_get_max_threads();
  gg::threads::setCount(0);
  omp_set_num_threads(1000);
  const int n = gg::threads::available();
  omp_set_num_threads(before);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, omp_get_num_procs());
  EXPECT_LE(n, omp_get_thread_limit());
  EXPECT_LE(gg::threads::forWork(std::int64_t{1} << 62, 1), omp_get_num_procs());
  // The same cap under whatever OMP_NUM_THREADS and OMP_THREAD_LIMIT the
  // test runs with.
  if (const char *limit = std::getenv("OMP_THREAD_LIMIT")) {
    EXPECT_LE(gg::threads::available(), std::atoi(limit));
  }
}

TEST(ThreadCount, ForcedCountsOversubscribeUpToABound) {
  gg::threads::setCount(omp_get_num_procs() + 3);
  EXPECT_EQ(gg::threads::available(), omp_get_num_procs() + 3);
  EXPECT_EQ(gg::threads::forWork(1, 1000), omp_get_num_procs() + 3);
  gg::threads::setCount(1 << 30);
  EXPECT_EQ(gg::threads::available(), gg::threads::kMaxForced);
  gg::threads::setCount(0);
}
#endif

// A kernel asking for its thread count while another thread switches the
// forced count on and off must always get at least one part.
TEST(ThreadCount, ForWorkNeverZeroWhileCountChanges) {
  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    while (!stop.load()) {
      gg::threads::setCount(3);
      gg::threads::setCount(0);
    }
  });
  int smallest = 1 << 30;
  for (int i = 0; i < 200000; ++i) {
    const int n = gg::threads::forWork(i % 7, 1 + i % 3);
    if (n < smallest) smallest = n;
  }
  stop.store(true);
  flipper.join();
  gg::threads::setCount(0);
  EXPECT_GE(smallest, 1);
}

// An adjoint call large enough to run on several threads.
Result bigAdjoint() {
  const std::size_t K = 300000;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-128.0, 128.0), v(-1.0, 1.0);
  std::vector<double> x1(K), x2(K), re(K), im(K);
  for (std::size_t k = 0; k < K; ++k) {
    x1[k] = u(rng);
    x2[k] = u(rng);
    re[k] = v(rng);
    im[k] = v(rng);
  }
  return run(gg_entry_nufft2_adjoint,
             {matrix(K, 1, x1), matrix(K, 1, x2), matrix(K, 1, re, im), scalar(256), scalar(256)});
}

// The outputs hold doubles (widened exactly), all finite here: equal values
// are equal bits, signed zeros aside.
bool sameBits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k] || std::signbit(a[k].real()) != std::signbit(b[k].real()) ||
        std::signbit(a[k].imag()) != std::signbit(b[k].imag()))
      return false;
  return true;
}

// Run with the address space capped (GAUSSGRID_TEST_CAPPED_ADDRESS_SPACE=1,
// the suite's prlimit run): a team of kMaxForced threads cannot be created
// there, and a runtime asked for one would end the process.  Every part
// must run, on the threads that can be had; a whole call must return,
// with the bits of one thread or an error.
TEST(ThreadCount, TeamBeyondTheAddressSpaceRunsOnFewerThreads) {
  if (std::getenv("GAUSSGRID_TEST_CAPPED_ADDRESS_SPACE") == nullptr)
    GTEST_SKIP() << "runs under a capped address space only";
  constexpr int kParts = gg::threads::kMaxForced;
  std::atomic<int> ran[kParts] = {};
  gg::threads::run(kParts, [&](int part, int parts) {
    if (parts == kParts) ran[part].fetch_add(1);
  });
  for (int part = 0; part < kParts; ++part) EXPECT_EQ(ran[part].load(), 1) << "part " << part;

  gg::threads::setCount(1);
  Result one = bigAdjoint();
  ASSERT_FALSE(one.error) << *one.error;
  gg::threads::setCount(kParts);
  Result many = bigAdjoint();
  gg::threads::setCount(0);
  if (!many.error) {
    EXPECT_TRUE(sameBits(values(one.outputs[0]), values(many.outputs[0])));
  }
  one.destroy();
  many.destroy();
}

// After a threaded call, a forked child makes the same call: it must
// return (on its calling thread) with the parent's bits.
TEST(Fork, ChildAfterThreadedCallRunsWithSameBits) {
  gg::threads::setCount(4);
  Result parent = bigAdjoint();
  ASSERT_FALSE(parent.error) << *parent.error;
  const std::vector<cplx> expected = values(parent.outputs[0]);
  parent.destroy();
  EXPECT_FALSE(gg::threads::inForkedChild());

  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << std::strerror(errno);
  if (pid == 0) {
    alarm(30);   // a hung child ends itself
#if defined(GAUSSGRID_OPENMP)
    if (!gg::threads::inForkedChild()) _exit(3);
#endif
    if (gg::threads::available() != 1) _exit(3);
    Result child = bigAdjoint();
    if (child.error) _exit(4);
    const bool same = sameBits(values(child.outputs[0]), expected);
    child.destroy();
    _exit(same ? 0 : 5);
  }
  gg::threads::setCount(0);
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the forked child did not return";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: still threaded, 4: error, 5: other bits";
}

}  // namespace
