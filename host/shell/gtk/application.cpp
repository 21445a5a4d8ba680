// The GTK 3 + WebKitGTK backend of the application shell: application start,
// bus registration and the event loop. The other jobs live in files of their
// own beside this one (window, menus, web context, content filter, notices,
// page settings), and the differences between the builds in variant_*.cpp.
#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/host_notices.h"
#include "core/paths.h"
#include "core/script_engine.h"
#include "core/shell_outcome.h"
#include "core/storage.h"
#include "shell/gtk/backups.h"
#include "shell/gtk/plan_files.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/content_filter.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/menus.h"
#include "shell/gtk/page_settings.h"
#include "shell/gtk/settings_file.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"
#include "shell/gtk/window.h"
#include "shell/shell.h"

namespace dayloft {
namespace gtk_shell {
namespace {

void startup(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->settings_file = settings_path(g_get_user_config_dir(), shell->context.identity.identifier);
  shell->settings = load_settings(shell->settings_file);
  install_menu(*shell);
  shell->user_content.reset(webkit_user_content_manager_new());
  install_page_settings(*shell);
  install_desktop_font(*shell);
  install_content_filter(*shell);
  shell->web_context = make_web_context(*shell);
  prepare_web_context(*shell);
  install_calendars(*shell);
}

// The first launch opens the window; a second launch of the application
// reaches this one instead and brings its window forward, so that there is
// never a second writer of the same storage.
void activate(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->plans.window_for_export = false;  // the user asked for the window
  if (shell->window) {
    gtk_window_present(shell->window);
    return;
  }
  if (shell->window_config) open_window(*shell, *shell->window_config);
}

// A launch's command line, this process's own or one a second launch
// forwarded: --export writes the plan (opening no window to do so, when none
// is open), --restore brings the window with the restore confirmation, and
// anything else brings the window.
int command_line(GApplication* app, GApplicationCommandLine* line, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  gint argc = 0;
  g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const CommandLine request = parse_command_line(args);
  const char* name = shell->context.identity.product_name.c_str();
  if (request.problem) {
    g_application_command_line_printerr(line, "%s: %s\n", name, request.problem->c_str());
    return 2;
  }
  if (request.export_file) {
    g_autoptr(GFile) file = g_application_command_line_create_file_for_arg(line, request.export_file->c_str());
    if (!shell->window && shell->window_config) {
      WindowConfig unseen = *shell->window_config;
      unseen.visible = false;
      open_window(*shell, unseen);
      shell->plans.window_for_export = true;
    }
    export_when_ready(*shell, line, file);
  }
  if (request.restore_file) {
    g_autoptr(GFile) file = g_application_command_line_create_file_for_arg(line, request.restore_file->c_str());
    g_application_activate(app);
    offer_restore(*shell, file);
  }
  if (request.add_calendar) {
    calendars::SourceArgument source = calendars::read_source_argument(*request.add_calendar);
    if (!source.problem && source.kind == calendars::SourceKind::kFile) {
      // A relative path is read from where the command was given.
      g_autoptr(GFile) file = g_application_command_line_create_file_for_arg(line, source.location.c_str());
      g_autofree gchar* path = g_file_get_path(file);
      source.location = path ? path : "";
      if (!path) source.problem = "it is not a local file";
    }
    if (source.problem) {
      // Never the argument itself: a subscription address is a secret.
      g_application_command_line_printerr(line, "%s: the calendar was not added: %s\n", name, source.problem->c_str());
      return 1;
    }
    // The file is read off the main thread: the command line waits for the
    // answer, holding the application until it comes.
    g_application_hold(app);
    const std::shared_ptr<GApplicationCommandLine> waiting(G_APPLICATION_COMMAND_LINE(g_object_ref(line)),
                                                          g_object_unref);
    // Said by the title the Calendars window shows, never the address.
    const std::string title = calendars::source_title(source.kind, source.location, "").title;
    add_calendar(*shell, source, "", [shell, waiting, title](std::optional<std::string> problem) {
      const std::string& product = shell->context.identity.product_name;
      if (problem) {
        g_application_command_line_printerr(waiting.get(), "%s: the calendar was not added: %s\n", product.c_str(),
                                            problem->c_str());
      } else {
        g_application_command_line_print(waiting.get(), "%s", calendar_added_line(product, title).c_str());
      }
      const int status = problem ? 1 : 0;
      g_application_command_line_set_exit_status(waiting.get(), status);
      if (!g_application_command_line_get_is_remote(waiting.get()) && status) shell->exit_status = status;
      g_application_release(G_APPLICATION(shell->app.get()));
    });
  }
  if (!request.export_file && !request.restore_file) g_application_activate(app);
  // An export already done has set its status; one still waiting sets it later.
  return g_application_command_line_get_exit_status(line);
}

// Every window gets the bundle's icons up to the largest size X11 takes, and
// the About dialog the 128 px one.
void set_default_icons(Shell& shell) {
  shell.icon = gtk_desktop::install_window_icons(shell.context.bundle.icons, shell.context.default_window_icon, 128);
}

// Ending the session (SIGTERM, SIGHUP) or Ctrl+C in a terminal quits the way
// Quit does, so WebKit can write out the page's storage before the process ends.
void quit_on_termination_signals(Shell& shell) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    shell.sources.push_back(g_unix_signal_add(signal, +[](gpointer app) -> gboolean {
      g_application_quit(G_APPLICATION(app));
      return G_SOURCE_CONTINUE;
    }, shell.app.get()));
  }
}

// One writer of the page's storage. The application's name on the session bus
// makes a second launch raise the running window (and then end); the lock on
// the data folder covers copies that cannot see each other on a bus (none
// reachable, or different buses). Registering explicitly turns a refused name
// into a start failure with its reason.
std::optional<std::string> register_single_instance(Shell& shell) {
  GApplication* app = G_APPLICATION(shell.app.get());
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    return "cannot register " + shell.context.identity.identifier + " on the session bus: " + error->message;
  }
  if (g_application_get_is_remote(app)) return std::nullopt;  // g_application_run activates the running copy
  StorageLock::Attempt attempt = StorageLock::acquire(shell.folders.data);
  if (attempt.lock) shell.lock = std::move(attempt.lock);
  return lock_refusal(attempt.outcome, shell.folders.data, attempt.reason);
}

// WebKit opens an unauthenticated remote-inspector listener when these are
// set, through which anyone on the machine could run script in the page. Only
// the test-only automation build keeps them, for debugging a driven session.
void forget_inspector_settings(const Variant& variant) {
  if (variant.automation) return;
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

// WebKit's processes read the script engine's settings from the environment
// they inherit, so they are set before any of them (or any thread that could
// read the environment) starts. A setting the environment already has wins.
void set_script_engine(const std::string& data_folder) {
  const auto plan_bytes = newest_backup_size(join_path(data_folder, kBackupsFolderName));
  for (const EngineSetting& setting : script_engine_settings(plan_bytes)) {
    g_setenv(std::string(setting.name).c_str(), std::string(setting.value).c_str(), FALSE);
  }
}

}  // namespace
}  // namespace gtk_shell

ShellOutcome run_shell(HostContext context, int argc, char** argv) {
  using namespace gtk_shell;
  // Help is printed by this process, before anything else: no display, bus
  // or running copy is needed to read it.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const CommandLine request = parse_command_line(args);
  if (request.help) {
    std::fputs(command_line_help(context.identity.product_name).c_str(), stdout);
    return {0, std::nullopt};
  }
  if (request.version) {
    std::printf("%s %s\n", context.identity.product_name.c_str(), context.identity.version.c_str());
    return {0, std::nullopt};
  }
  if (request.problem) {
    std::fprintf(stderr, "%s: %s\n", context.identity.product_name.c_str(), request.problem->c_str());
    return {2, std::nullopt};
  }
  // Only the app's own options go on: GApplication would act on some of its
  // own (--gapplication-service), where every other argument is ignored.
  std::vector<std::string> forwarded = forwarded_arguments(request);
  forwarded.insert(forwarded.begin(), argc > 0 ? argv[0] : context.identity.product_name);
  std::vector<char*> forwarded_argv;
  for (std::string& arg : forwarded) forwarded_argv.push_back(arg.data());
  forwarded_argv.push_back(nullptr);
  const Variant variant = this_variant(context);
  forget_inspector_settings(variant);
  set_script_engine(
      storage_folders(g_get_user_data_dir(), g_get_user_cache_dir(), context.identity.identifier).data);
  // No arguments: GTK would otherwise take options such as --display from argv.
  if (!gtk_init_check(nullptr, nullptr)) return {1, no_display_reason(g_getenv("DISPLAY"), g_getenv("WAYLAND_DISPLAY"))};
  auto shell = std::make_unique<Shell>();
  shell->context = std::move(context);
  shell->variant = variant;
  const WindowChoice choice = window_to_open(shell->context.config);
  if (choice.problem) return {1, *choice.problem};
  shell->window_config = choice.window;
  shell->folders =
      storage_folders(g_get_user_data_dir(), g_get_user_cache_dir(), shell->context.identity.identifier);
  if (auto problem = prepare_storage(shell->folders)) return {1, *problem};
  set_default_icons(*shell);
  gtk_desktop::prefer_dark_look();
  g_set_prgname(shell->context.identity.product_name.c_str());
  g_set_application_name(shell->context.identity.display_name.c_str());

  // The command line goes to the running copy, which reads it itself: no
  // options are registered with GApplication, so it ignores unknown ones.
  shell->app.reset(
      gtk_application_new(shell->context.identity.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
  g_signal_connect(shell->app.get(), "startup", G_CALLBACK(startup), shell.get());
  g_signal_connect(shell->app.get(), "activate", G_CALLBACK(activate), shell.get());
  g_signal_connect(shell->app.get(), "command-line", G_CALLBACK(command_line), shell.get());
  g_signal_connect(shell->app.get(), "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) {
    finish_plans_at_quit(*static_cast<Shell*>(data));
    finish_calendars_at_quit(*static_cast<Shell*>(data));
  }), shell.get());
  if (auto problem = register_single_instance(*shell)) return {1, *problem};
  quit_on_termination_signals(*shell);
  const int status = g_application_run(G_APPLICATION(shell->app.get()), static_cast<int>(forwarded.size()),
                                       forwarded_argv.data());
  if (shell->failure) return {1, *shell->failure};
  return {status != 0 ? status : shell->exit_status, std::nullopt};
}

}  // namespace dayloft
