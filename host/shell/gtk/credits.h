#pragma once
// The About dialog: the program's name, version and logo, its licence (MIT)
// and the libraries it is made with, each with its licence.
#include <span>

namespace dayloft::gtk_shell {

struct Shell;

struct Library {
  const char* name;
  const char* licence;  // SPDX expression
};

// The libraries embedded in the page (bundled by Vite) and those the host
// links. The package's copyright file lists the same.
std::span<const Library> page_libraries();
std::span<const Library> host_libraries();

// Shows the About dialog over the window (the same dialog again if it is open).
void show_about_dialog(Shell& shell);

}  // namespace dayloft::gtk_shell
