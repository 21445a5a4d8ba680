#pragma once
// The desktop application shell: opens the context's window, serves the
// embedded page to it, installs the application menu and runs the native
// event loop on the calling thread. The command line's requests (--export,
// --restore, --help) are carried out by the running copy of the application;
// other arguments are ignored. One backend per platform implements it
// (shell/gtk/ on Linux).
#include "core/context.h"
#include "core/shell_outcome.h"

namespace dayloft {

ShellOutcome run_shell(HostContext context, int argc, char** argv);

}  // namespace dayloft
