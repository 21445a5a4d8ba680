/*
 * Passes the shell's settings and the desktop's font to the page through the WebKit user content
 * manager, limited to the shown origin's top frame. install_page_settings replaces every user
 * script with a fresh one carrying the current settings, and install_desktop_font adds a style
 * sheet. settings_changed saves the settings, reinstalls the script for later loads and sends a
 * change script to a page that is already shown.
 */
#include "shell/gtk/page_settings.h"

#include <string>

#include "core/page_font.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/settings_file.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {

namespace {

// Scripts and styles of the host's go to the shown origin's documents only.
std::string shown_origin_pattern(const Shell& shell) { return shell.variant.shown_origin + "/*"; }

}  // namespace

void install_page_settings(Shell& shell) {
  // Clearing first keeps exactly one settings script in place. It also removes any other user
  // script on this manager, but style sheets are left untouched.
  webkit_user_content_manager_remove_all_scripts(shell.user_content.get());
  const std::string pattern = shown_origin_pattern(shell);
  const char* allow[] = {pattern.c_str(), nullptr};
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      page_settings_script(shell.settings).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(shell.user_content.get(), script);
}

void install_desktop_font(Shell& shell) {
  g_autofree gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  // With no interface font set, nothing is added and the page keeps its own fonts.
  if (name == nullptr) return;
  g_autoptr(PangoFontDescription) description = pango_font_description_from_string(name);
  const char* family = pango_font_description_get_family(description);
  const std::string sheet = desktop_font_style_sheet(family ? family : "");
  // When desktop_font_style_sheet yields nothing, no style sheet is added.
  if (sheet.empty()) return;
  const std::string pattern = shown_origin_pattern(shell);
  const char* allow[] = {pattern.c_str(), nullptr};
  g_autoptr(WebKitUserStyleSheet) style = webkit_user_style_sheet_new(
      sheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(shell.user_content.get(), style);
}

void settings_changed(Shell& shell) {
  std::string error;
  // A failed save is only printed. The settings in memory, the script and the page are still
  // updated below.
  if (!save_settings(shell.settings_file, shell.settings, &error)) {
    g_printerr("%s: could not save the settings: %s\n", shell.context.identity.product_name.c_str(), error.c_str());
  }
  // A later load of the page reads the new value; the page shown now hears of it at once.
  install_page_settings(shell);
  if (shell.view && showing_the_page(shell.view)) {
    compat::run_page_script(shell.view, page_settings_change_script(shell.settings));
  }
}

}  // namespace dayloft::gtk_shell
