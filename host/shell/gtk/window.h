#pragma once
// The main window: its view, its placement and height fit, its icons, its
// window actions, and the notices above the page.
#include "core/context.h"

namespace dayloft::gtk_shell {

struct Shell;

// Makes the view (which starts loading at once), then the window around it,
// and shows it as `config` says.
void open_window(Shell& shell, const WindowConfig& config);

}  // namespace dayloft::gtk_shell
