/*
 * Each name is set on a fresh thread and read back with pthread_getname_np, so the test runner's
 * own thread keeps its name.
 */
#include "platform/thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace dayloft {
namespace {

std::string name_given_on_a_thread(const char* name) {
  std::string seen;
  std::thread([&] {
    name_this_thread(name);
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen = buffer;
  }).join();
  return seen;
}

TEST(ThreadName, NamesTheCallingThread) { EXPECT_EQ(name_given_on_a_thread("gen-context"), "gen-context"); }

TEST(ThreadName, LongNamesAreCutRatherThanLost) {
  // Only the first 15 characters come back, the Linux limit once the terminator is counted.
  EXPECT_EQ(name_given_on_a_thread("a-name-far-longer-than-fifteen"), "a-name-far-long");
}

}  // namespace
}  // namespace dayloft
