#pragma once
#include <cstddef>
#include <functional>

#include "core/context.h"
#include "core/shell_outcome.h"

namespace dayloft {

inline constexpr int kStartFailureStatus = 101;
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The host's one operation: builds the context on a worker thread with an
// 8 MiB stack, then runs the shell with it on this thread. Returns the exit
// status of the process; any failure during start is 101 with one line on
// standard error. The command line goes to the shell as it is.
int run(int argc, char** argv);

// `run` with its parts replaceable, so that failures can be provoked in tests.
struct StartParts {
  std::function<HostContext()> build_context;
  std::function<ShellOutcome(HostContext)> run_shell;
  std::size_t worker_stack_size = kContextThreadStack;
};
int run_with(StartParts parts);

}  // namespace dayloft
