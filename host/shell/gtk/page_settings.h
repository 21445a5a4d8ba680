#pragma once
// The host's settings as the page learns them: a script that runs before the
// page's own, on its own origin only, and an event when they change; and the
// desktop's font, which the page's text is set in.

namespace dayloft::gtk_shell {

struct Shell;

// Puts the script carrying the shell's current settings in place for every
// later load of the page.
void install_page_settings(Shell& shell);

// Puts the desktop's interface font (GtkSettings' font name, a Pango
// description such as "Cantarell 11") first in the page's font stack, as a
// style sheet in place before the page's first style is computed.
void install_desktop_font(Shell& shell);

// Keeps the shell's changed settings: writes them to the settings file, and
// tells a later load of the page and the page shown now.
void settings_changed(Shell& shell);

}  // namespace dayloft::gtk_shell
