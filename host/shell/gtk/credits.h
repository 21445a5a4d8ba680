#pragma once
// The About dialog: the program's name, version and logo, its licence (MIT)
// and the libraries it is made with, each with its licence.

namespace dayloft::gtk_shell {

struct Shell;

// Shows the About dialog over the window (the same dialog again if it is open).
void show_about_dialog(Shell& shell);

}  // namespace dayloft::gtk_shell
