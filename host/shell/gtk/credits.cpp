/*
 * Builds and shows the About dialog: the program's name, version and logo from the shell, the MIT
 * licence text held in the program, and two credit sections of "name (licence)" lines for the
 * page's and the host's libraries. While a main window exists, its open dialog is stored on it
 * under kDialogKey, so About presents that one dialog again; destroying the dialog clears the key.
 * With no main window, each call makes a new dialog with no parent and nothing remembered.
 */
#include "shell/gtk/credits.h"

#include <span>
#include <string>
#include <vector>

#include "core/credits.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

using dayloft::Library;

// The licence's text itself rather than a link to it: the dialog is read
// offline like the rest of the app.
constexpr char kLicence[] = R"(MIT License

Copyright (c) 2026 Orchell

Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated documentation files (the "Software"), to deal in the Software without restriction, including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.)";

// The dialog of a window, kept on the window so that About shows it again.
constexpr char kDialogKey[] = "dayloft-about-dialog";

// "Name (licence)" lines, as the dialog's credit sections take them.
std::vector<std::string> credit_lines(std::span<const Library> libraries) {
  // One line per library, in the order given: a library named "A" under "MIT" gives "A (MIT)".
  std::vector<std::string> lines;
  for (const Library& library : libraries) lines.push_back(std::string(library.name) + " (" + library.licence + ")");
  return lines;
}

// The strings stay in `lines` for the whole call, and the pointer array ends with a null as GTK
// requires; GTK copies the names, so both may go when this returns.
void add_credits(GtkAboutDialog* dialog, const char* section, std::span<const Library> libraries) {
  const std::vector<std::string> lines = credit_lines(libraries);
  std::vector<const char*> names;
  for (const std::string& line : lines) names.push_back(line.c_str());
  names.push_back(nullptr);
  gtk_about_dialog_add_credit_section(dialog, section, names.data());  // copies the names
}

}  // namespace

void show_about_dialog(Shell& shell) {
  // With no main window, there is no owner to remember an open dialog, so none is reused.
  GObject* owner = shell.window ? G_OBJECT(shell.window) : nullptr;
  if (auto* open = owner ? static_cast<GtkWindow*>(g_object_get_data(owner, kDialogKey)) : nullptr) {
    gtk_window_present(open);
    return;
  }
  auto* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  gtk_desktop::wear_page_palette(GTK_WINDOW(dialog));
  gtk_about_dialog_set_program_name(dialog, shell.context.identity.display_name.c_str());
  gtk_about_dialog_set_version(dialog, shell.context.identity.version.c_str());
  gtk_about_dialog_set_logo(dialog, shell.icon.get());
  gtk_about_dialog_set_license(dialog, kLicence);
  gtk_about_dialog_set_wrap_license(dialog, TRUE);
  add_credits(dialog, "Page libraries", page_libraries());
  add_credits(dialog, "Host libraries", host_libraries());
  // Closing hides nothing for later: the dialog goes, and the window forgets it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  if (owner) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), shell.window);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    g_object_set_data(owner, kDialogKey, dialog);
    // Connected with the window as the handler's object, so the handler is dropped if the window
    // is finalised first and never touches a freed window.
    g_signal_connect_object(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer window) {
      g_object_set_data(G_OBJECT(window), kDialogKey, nullptr);
    }), owner, G_CONNECT_DEFAULT);
  }
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace dayloft::gtk_shell
