/*
 * Checks run_with's start failures through death tests, each expecting exit code 101 and exactly
 * one line on standard error. A final test checks a successful run: the builder runs on a separate
 * thread with at least the required stack, the shell runs on the calling thread, and the shell's
 * status is returned.
 */
#include "core/start.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <thread>

namespace dayloft {
namespace {

// A shell that shows itself on stderr and exits 0: a test expecting 101 and
// no such line proves that no window was ever asked for.
ShellOutcome shell_that_must_not_run(HostContext) {
  // Exiting with 0 gives the wrong code for the death tests, and the line breaks their anchored
  // single-line patterns, so any call to this shell fails the test.
  std::fputs("SHELL STARTED\n", stderr);
  std::exit(0);
}

// A version that is not semantic makes build_context throw, as the expected message in the first
// death test shows.
HostContext broken_version() {
  ContextSource source = default_context_source();
  source.version = "zero.one.three";
  return build_context(source);
}

class StartFailure : public ::testing::Test {
 protected:
  // The "threadsafe" style runs each death test in a freshly started copy of the test program,
  // which suits code that creates threads, as run_with does.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartFailure, FailedContextCheckIsOneLineAndStatus101WithoutShell) {
  // Wrapping run_with in std::exit turns its return value into the exit code that EXPECT_EXIT
  // checks. The pattern is anchored at both ends, so nothing else may reach standard error.
  EXPECT_EXIT(std::exit(run_with({.build_context = broken_version, .run_shell = shell_that_must_not_run})),
              ::testing::ExitedWithCode(101),
              "^dayloft: the generated context panicked during its creation: version \"zero.one.three\" is not a "
              "semantic version\n$");
}

TEST_F(StartFailure, AnyExceptionFromTheBuilderCounts) {
  // An int is not a std::exception, so it takes the catch-all branch, which reports "unknown
  // error".
  EXPECT_EXIT(std::exit(run_with({.build_context = []() -> HostContext { throw 42; },
                                  .run_shell = shell_that_must_not_run})),
              ::testing::ExitedWithCode(101), "^dayloft: the generated context panicked during its creation: [^\n]*\n$");
}

TEST_F(StartFailure, MultiLineMessagesStayOnOneLine) {
  // The newline in the builder's message has to come out as a space.
  EXPECT_EXIT(std::exit(run_with({.build_context = []() -> HostContext { throw ContextError("first\nsecond"); },
                                  .run_shell = shell_that_must_not_run})),
              ::testing::ExitedWithCode(101), "^dayloft: [^\n]*first second\n$");
}

// A stack of 2^60 bytes cannot be set or cannot be allocated, so either pthread_attr_setstacksize
// or pthread_create fails, and the builder never runs.
TEST_F(StartFailure, WorkerThatCannotStart) {
  EXPECT_EXIT(std::exit(run_with({.build_context = [] { return build_context(default_context_source()); },
                                  .run_shell = shell_that_must_not_run,
                                  .worker_stack_size = std::size_t{1} << 60})),
              ::testing::ExitedWithCode(101), "^dayloft: unable to create thread with 8MiB stack: [^\n]+\n$");
}

TEST_F(StartFailure, ShellThatCannotRun) {
  // The shell's own status 1 is replaced by 101 because it reports an error.
  EXPECT_EXIT(std::exit(run_with({.build_context = [] { return build_context(default_context_source()); },
                                  .run_shell = [](HostContext) {
                                    return ShellOutcome{1, "cannot open a display"};
                                  }})),
              ::testing::ExitedWithCode(101), "^dayloft: running the application failed: cannot open a display\n$");
}

TEST(Start, BuildsOnAWorkerWithAn8MiBStackThenRunsTheShellHere) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id builder_thread;
  std::size_t builder_stack = 0;
  std::thread::id shell_thread;
  std::string shell_saw;
  const int status = run_with({
      .build_context =
          [&] {
            builder_thread = std::this_thread::get_id();
            pthread_attr_t attributes;
            // pthread_getattr_np is a GNU extension that reads the attributes of the running
            // thread, including its stack size.
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &builder_stack);
            pthread_attr_destroy(&attributes);
            return build_context(default_context_source());
          },
      .run_shell =
          [&](HostContext context) {
            shell_thread = std::this_thread::get_id();
            shell_saw = context.config.windows.at(0).title;
            return ShellOutcome{7, std::nullopt};
          },
  });
  EXPECT_EQ(status, 7) << "the shell's own exit status is the process's";
  EXPECT_NE(builder_thread, main_thread);
  // The comparison is at least rather than equal, since the stack actually given may be larger
  // than the one asked for.
  EXPECT_GE(builder_stack, kContextThreadStack);
  EXPECT_EQ(shell_thread, main_thread);
  EXPECT_EQ(shell_saw, "Dayloft");
}

}  // namespace
}  // namespace dayloft
