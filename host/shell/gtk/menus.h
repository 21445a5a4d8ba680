#pragma once
// The application menu and its actions: About, Export Plan… and Restore From
// File…, Calendars… and Export Schedule as Calendar…, the notification setting,
// Close Window and Quit, and the editing commands the exported menu bar offers.

namespace dayloft::gtk_shell {

struct Shell;

// Adds the application's actions and menu bar, keeps its first submenu (the
// application's own) in `shell.app_menu` for the header bar, and binds Ctrl+Q
// and Ctrl+W.
void install_menu(Shell& shell);

}  // namespace dayloft::gtk_shell
