/*
 * Builds the reason text given when no display opens, and picks the single window to open at
 * start, refusing a configuration that opens more than one.
 */
#include "core/shell_outcome.h"

namespace dayloft {
namespace {

// A null pointer and an empty string both count as unset.
bool set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string no_display_reason(const char* x11_display, const char* wayland_display) {
  if (!set(x11_display) && !set(wayland_display)) {
    return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string names;
  // WAYLAND_DISPLAY is named first; DISPLAY follows, joined by " nor " when both are set.
  if (set(wayland_display)) names = std::string("WAYLAND_DISPLAY=") + wayland_display;
  if (set(x11_display)) names += (names.empty() ? "" : " nor ") + std::string("DISPLAY=") + x11_display;
  return "cannot open the display " + names;
}

WindowChoice window_to_open(const AppConfig& config) {
  WindowChoice choice;
  int opened = 0;
  for (const WindowConfig& window : config.windows) {
    if (!window.create_at_start) continue;
    // The first window that opens at start is kept, and counting goes on so that a second one is
    // noticed. For {true, false, true} the count is 2, which gives a null window and a problem.
    if (++opened == 1) choice.window = &window;
  }
  if (opened > 1) {
    return {nullptr, "the configuration opens " + std::to_string(opened) +
                         " windows at start, but this shell serves one window"};
  }
  return choice;
}

}  // namespace dayloft
