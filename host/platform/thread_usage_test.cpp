/*
 * Checks that processor time and the lowered priority belong to the calling thread alone: work
 * done or priority changed on a joined helper thread must leave the test thread's own readings as
 * they were.
 */
#include "platform/thread_usage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace dayloft {
namespace {

TEST(ThreadUsage, ProcessorTimeIsTheCallingThreadsOwn) {
  // Another thread's work is not counted; this thread's is.
  const std::chrono::nanoseconds before = this_thread_cpu_time();
  std::thread([] {
    const auto start = std::chrono::steady_clock::now();
    volatile unsigned spin = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50)) spin = spin + 1;
  }).join();
  const std::chrono::nanoseconds after_other = this_thread_cpu_time();
  // The helper's 50 ms of spinning must not show up here; the 25 ms bound leaves room for this
  // thread's own work while it joins.
  EXPECT_LT(after_other - before, std::chrono::milliseconds(25));
  volatile unsigned spin = 0;
  while (this_thread_cpu_time() - after_other < std::chrono::milliseconds(20)) spin = spin + 1;
  EXPECT_GE(this_thread_cpu_time() - after_other, std::chrono::milliseconds(20));
}

TEST(ThreadUsage, OnlyTheCallingThreadIsLowered) {
  // These checks rely on Linux applying PRIO_PROCESS with id 0 to the calling thread, so the test
  // thread and the helper are compared.
  const int own = getpriority(PRIO_PROCESS, 0);
  int lowered = own;
  std::thread([&] {
    lower_this_thread_priority();
    lowered = getpriority(PRIO_PROCESS, 0);
  }).join();
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
  EXPECT_GE(lowered, 10);
}

}  // namespace
}  // namespace dayloft
