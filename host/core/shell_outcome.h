#pragma once
// How a run of the platform shell ends, and the reasons a shell gives for not
// starting that do not depend on the platform.
#include <optional>
#include <string>

#include "core/context.h"

namespace dayloft {

struct ShellOutcome {
  int exit_status = 0;
  // Set when the shell could not start or run; the text says why.
  std::optional<std::string> error;
};

// Why no display could be opened, naming the display variables (null or
// empty when unset) so that the line says what to fix.
std::string no_display_reason(const char* x11_display, const char* wayland_display);

// The one window the shell opens at start: the shell keeps one window, one
// view and one set of notices, so a configuration that opens more is refused
// rather than half served. No window when none opens at start.
struct WindowChoice {
  const WindowConfig* window = nullptr;
  std::optional<std::string> problem;
};
WindowChoice window_to_open(const AppConfig& config);

}  // namespace dayloft
