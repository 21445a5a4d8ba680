#include "core/start.h"
#include "shell/shell.h"

namespace dayloft {

int run() {
  return run_with({
      .build_context = [] { return build_context(default_context_source()); },
      .run_shell = [](HostContext context) { return run_shell(std::move(context)); },
  });
}

}  // namespace dayloft
