#include "core/start.h"
#include "shell/shell.h"

namespace dayloft {

// Hands run_with two steps: build the context from the default source, then run the shell on it
// with the command line.
int run(int argc, char** argv) {
  return run_with({
      .build_context = [] { return build_context(default_context_source()); },
      .run_shell = [argc, argv](HostContext context) { return run_shell(std::move(context), argc, argv); },
  });
}

}  // namespace dayloft
