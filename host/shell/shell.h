#pragma once
// The desktop application shell: opens the context's windows, serves the
// embedded page to them, installs the application menu and runs the native
// event loop on the calling thread. One backend per platform implements it
// (shell/gtk/ on Linux).
#include <optional>
#include <string>

#include "core/context.h"

namespace dayloft {

struct ShellOutcome {
  int exit_status = 0;
  // Set when the shell could not start or run; the text says why.
  std::optional<std::string> error;
};

ShellOutcome run_shell(HostContext context);

}  // namespace dayloft
