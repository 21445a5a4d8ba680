/*
 * Registers the application's actions on the GtkApplication and builds the exported menu bar that
 * triggers them. install_menu adds a table of stateless actions, whose callbacks each get the
 * Shell pointer as user data, and one stateful boolean action for the block-start notification. It
 * then builds the menu model, sets it as the menu bar and keeps its first submenu in
 * shell.app_menu. Most callbacks only forward to another part of the shell (dialogs, file
 * choosers, quit), while the six editing actions share one callback that picks a WebKit command by
 * the action's name. The Shell must outlive the actions, since every callback dereferences the
 * pointer given at registration.
 */
#include "shell/gtk/menus.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/page_commands.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/credits.h"
#include "shell/gtk/file_dialogs.h"
#include "shell/gtk/page_settings.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

void about_action(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  show_about_dialog(*shell);
}

void export_plan_action(GSimpleAction*, GVariant*, gpointer data) { choose_export_file(*static_cast<Shell*>(data)); }

void restore_from_file_action(GSimpleAction*, GVariant*, gpointer data) {
  choose_restore_file(*static_cast<Shell*>(data));
}

void calendars_action(GSimpleAction*, GVariant*, gpointer data) { show_calendars_window(*static_cast<Shell*>(data)); }

void export_schedule_action(GSimpleAction*, GVariant*, gpointer data) {
  choose_schedule_export_file(*static_cast<Shell*>(data));
}

void quit_action(GSimpleAction*, GVariant*, gpointer data) { static_cast<Shell*>(data)->quit(); }

// One callback serves undo, redo, cut, copy, paste and select-all, told apart by the action's own
// name. The chain ends in paste, so "paste" and any unlisted name both map to it; install_menu
// registers only these six names for it.
void editing_action(GSimpleAction* action, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const std::string_view name = g_action_get_name(G_ACTION(action));
  const char* command = name == "select-all" ? WEBKIT_EDITING_COMMAND_SELECT_ALL
                        : name == "undo"     ? WEBKIT_EDITING_COMMAND_UNDO
                        : name == "redo"     ? WEBKIT_EDITING_COMMAND_REDO
                        : name == "cut"      ? WEBKIT_EDITING_COMMAND_CUT
                        : name == "copy"     ? WEBKIT_EDITING_COMMAND_COPY
                                             : WEBKIT_EDITING_COMMAND_PASTE;
  // With no view yet, or none any more, the command is dropped instead of being sent to a null
  // view.
  if (shell->view) webkit_web_view_execute_editing_command(shell->view, command);
}

// Only the page on the app's own origin is told; anything else shown (an
// error page, say) has no displayed day to change.
void go_to_today_action(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->view && showing_the_page(shell->view)) {
    compat::run_page_script(shell->view, page_command_script(PageCommand::kGoToToday));
  }
}

// Runs on change-state, which a check box item raises when toggled. Once a handler is connected
// GIO no longer stores the new state itself, so it is set here first, then copied into the
// settings and saved through settings_changed, which also tells the page.
void notify_block_start_changed(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  g_simple_action_set_state(action, value);
  shell->settings.notify_block_start = g_variant_get_boolean(value);
  settings_changed(*shell);
}

// The menu bar for desktops that show an exported menu; its first submenu,
// the application's own, is returned in `app_menu` as well.
GObjectPtr<GMenuModel> build_menu(const Shell& shell, GObjectPtr<GMenuModel>& app_menu) {
  // Every submenu below is appended to this bar in call order, so the first submenu call becomes
  // the application's own menu.
  GObjectPtr<GMenuModel> bar(G_MENU_MODEL(g_menu_new()));
  // Builds one unlabeled menu from label and action pairs. g_menu_append copies the label, so the
  // std::string buffers behind about and quit only need to live until this call.
  const auto section = [](std::initializer_list<std::pair<const char*, const char*>> items) {
    GObjectPtr<GMenu> menu(g_menu_new());
    for (const auto& [label, action] : items) g_menu_append(menu.get(), label, action);
    return menu;
  };
  // The page binds Alt+Home itself, outside its text fields; the menu only
  // shows the key. As an accelerator GTK would take it from text fields too.
  GObjectPtr<GMenu> go(g_menu_new());
  {
    // g_menu_append_item copies the item's attributes into the menu, so the g_autoptr can free the
    // item at the end of this block.
    g_autoptr(GMenuItem) today = g_menu_item_new("Go to Today", "app.go-to-today");
    g_menu_item_set_attribute(today, "accel", "s", "<Alt>Home");
    g_menu_append_item(go.get(), today);
  }
  // Each section is appended without a label, so GTK draws separators between sections. The
  // submenu is added to bar under title and also returned, which lets the caller keep the first
  // one.
  const auto submenu = [&](const char* title, std::initializer_list<GObjectPtr<GMenu>> sections) {
    GObjectPtr<GMenuModel> menu(G_MENU_MODEL(g_menu_new()));
    for (const GObjectPtr<GMenu>& s : sections) g_menu_append_section(G_MENU(menu.get()), nullptr, G_MENU_MODEL(s.get()));
    g_menu_append_submenu(G_MENU(bar.get()), title, menu.get());
    return menu;
  };
  // A reference into the shell, which outlives the menu; the About and Quit labels are built from
  // it.
  const std::string& name = shell.context.identity.display_name;
  const std::string about = "About " + name;
  const std::string quit = "Quit " + name;
  // The application's own submenu: Go to Today, About, the plan files, the calendars, the
  // notification check box, then Close Window and Quit. Writing it into app_menu is what
  // install_menu passes on to shell.app_menu.
  app_menu = submenu(name.c_str(), {std::move(go), section({{about.c_str(), "app.about"}}),
                                    section({{"Export Plan…", "app.export-plan"},
                                             {"Restore From File…", "app.restore-from-file"}}),
                                    section({{"Calendars…", "app.calendars"},
                                             {"Export Schedule as Calendar…", "app.export-schedule"}}),
                                    section({{"Notify When a Block Starts", "app.notify-block-start"}}),
                                    section({{"Close Window", "win.close"}, {quit.c_str(), "app.quit"}})});
  // File repeats items of the application menu. Both name the same actions, so both behave alike,
  // and the notification check box in each stays in step with the single action state.
  submenu("File", {section({{"Export Plan…", "app.export-plan"}, {"Restore From File…", "app.restore-from-file"}}),
                   section({{"Calendars…", "app.calendars"},
                            {"Export Schedule as Calendar…", "app.export-schedule"}}),
                   section({{"Close Window", "win.close"}})});
  // These app actions all go to editing_action, which turns each name into a WebKit editing
  // command.
  submenu("Edit", {section({{"Undo", "app.undo"}, {"Redo", "app.redo"}}),
                   section({{"Cut", "app.cut"}, {"Copy", "app.copy"}, {"Paste", "app.paste"},
                            {"Select All", "app.select-all"}})});
  // The win. actions are not added by install_menu; they are looked up on the window.
  submenu("View", {section({{"Enter Full Screen", "win.fullscreen"}})});
  submenu("Window", {section({{"Minimize", "win.minimize"}, {"Zoom", "win.zoom"}}),
                     section({{"Close", "win.close"}})});
  submenu("Help", {section({})});
  return bar;
}

}  // namespace

void install_menu(Shell& shell) {
  // No entry has a parameter type or a state, and the same &shell becomes user data for every
  // callback in the table.
  static const GActionEntry app_actions[] = {
      {"about", about_action, nullptr, nullptr, nullptr, {}},
      {"quit", quit_action, nullptr, nullptr, nullptr, {}},
      {"export-plan", export_plan_action, nullptr, nullptr, nullptr, {}},
      {"restore-from-file", restore_from_file_action, nullptr, nullptr, nullptr, {}},
      {"go-to-today", go_to_today_action, nullptr, nullptr, nullptr, {}},
      {"calendars", calendars_action, nullptr, nullptr, nullptr, {}},
      {"export-schedule", export_schedule_action, nullptr, nullptr, nullptr, {}},
      {"undo", editing_action, nullptr, nullptr, nullptr, {}},
      {"redo", editing_action, nullptr, nullptr, nullptr, {}},
      {"cut", editing_action, nullptr, nullptr, nullptr, {}},
      {"copy", editing_action, nullptr, nullptr, nullptr, {}},
      {"paste", editing_action, nullptr, nullptr, nullptr, {}},
      {"select-all", editing_action, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(shell.app.get()), app_actions, G_N_ELEMENTS(app_actions), &shell);
  // A boolean state makes the item a check box in every menu built from the model.
  g_autoptr(GSimpleAction) notify = g_simple_action_new_stateful(
      "notify-block-start", nullptr, g_variant_new_boolean(shell.settings.notify_block_start));
  // With this handler connected, notify_block_start_changed alone is responsible for updating the
  // action's state.
  g_signal_connect(notify, "change-state", G_CALLBACK(notify_block_start_changed), &shell);
  // The action map takes its own reference, so the action stays alive after g_autoptr drops this
  // one at scope end.
  g_action_map_add_action(G_ACTION_MAP(shell.app.get()), G_ACTION(notify));
  // The application takes its own reference to the bar in gtk_application_set_menubar, so dropping
  // menu here leaves it in use.
  const GObjectPtr<GMenuModel> menu = build_menu(shell, shell.app_menu);
  gtk_application_set_menubar(shell.app.get(), menu.get());
  // Accelerator lists must end in nullptr. Primary is Ctrl on Linux desktops.
  const char* quit_keys[] = {"<Primary>q", nullptr};
  const char* close_keys[] = {"<Primary>w", nullptr};
  gtk_application_set_accels_for_action(shell.app.get(), "app.quit", quit_keys);
  gtk_application_set_accels_for_action(shell.app.get(), "win.close", close_keys);
}

}  // namespace dayloft::gtk_shell
