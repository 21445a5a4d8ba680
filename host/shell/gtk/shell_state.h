#pragma once
// The GTK shell's state, from start until the event loop has ended: what every
// part of the backend (application, menus, window, web context, notices) reads
// and writes. The window and its view belong to GTK (the application keeps the
// window); `window`, `view` and the notices are cleared when the window is
// destroyed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/calendar.h"
#include "core/context.h"
#include "core/recovery.h"
#include "core/settings.h"
#include "core/storage.h"
#include "platform/wall_clock_alarm.h"
#include "shell/gtk/calendar_store.h"
#include "shell/gtk/day_files.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/variant.h"

namespace dayloft::gtk_shell {

// Native notices above the page: low disk space, a page that keeps dying,
// and calendars paused after the last run died reading one.
struct Notices {
  GtkInfoBar* space_bar = nullptr;
  GtkLabel* space_label = nullptr;
  GtkInfoBar* crash_bar = nullptr;
  bool low_space = false;  // the bar's last check found the disk (almost) full
  GtkWidget* calendar_bar = nullptr;
  // Scripts that raise a notification in the page, waiting for it to be ready.
  std::vector<std::string> for_page;
};

// The day the planner displays, which the Calendars window counts events on:
// the page names it in its requests for the day's events, and when the local
// day turns a display of today follows to the new one, as the page's does.
struct DayShown {
  std::optional<calendar::LocalDay> displayed;  // none until the page has asked: today
  calendar::LocalDay today;                     // the day as last seen, to tell when it turns
  std::uint64_t requests = 0;                   // the page's requests naming it, numbered
  std::optional<calendar::LocalDay> asked;      // a day the window asked the store to read
  WallClockAlarm turn;                          // goes off when the day turns
};

// The plan as the page last sent it, and the files made of it: the day's
// backup waiting to be written, command-line exports waiting for the page,
// and a file to restore waiting for the page to be ready.
struct Plans {
  std::optional<std::string> latest;  // a plan file's text
  std::optional<DayBackup> pending;
  BackupSchedule schedule;
  guint timer = 0;
  std::string problem;  // why the last backup failed, shown until one succeeds
  std::optional<DayBackup> failed;  // the backup that failed, tried again once space returns
  std::optional<WrittenDayFile> last_written;  // the day file written last
  // Whether the page shown has sent its plan since it was loaded.
  bool page_ready = false;
  struct Export {
    GObjectPtr<GApplicationCommandLine> line;
    GObjectPtr<GFile> file;
  };
  std::vector<Export> exports;
  std::optional<std::string> restore_script;  // for the page once it is ready
  // The window was opened unseen for an export alone, and closes after it.
  bool window_for_export = false;
};

struct Shell {
  HostContext context;
  Variant variant;
  // The one window opened at start (the shell serves one window, one view and
  // one set of notices), or none.
  const WindowConfig* window_config = nullptr;
  GObjectPtr<GtkApplication> app;
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<GdkPixbuf> icon;  // the About dialog's logo
  GObjectPtr<GMenuModel> app_menu;  // the application submenu, also behind the header bar's menu button
  GObjectPtr<WebKitUserContentManager> user_content;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  Notices notices;
  Plans plans;
  // The user's calendars, and the Calendars window while it is open.
  std::unique_ptr<CalendarStore> calendars;
  GtkWindow* calendars_window = nullptr;
  GtkListBox* calendars_list = nullptr;
  GtkWidget* calendars_remove = nullptr;
  GtkWidget* calendars_bar = nullptr;
  DayShown days;
  Settings settings;
  std::string settings_file;
  StorageFolders folders;
  std::optional<StorageLock> lock;
  ReloadBudget reloads{kAutomaticReloads, kReloadPeriod};
  std::vector<guint> sources;  // Unix-signal and timer sources
  // The page is loaded only once the content filter is in place.
  GObjectPtr<GCancellable> pending = GObjectPtr<GCancellable>(g_cancellable_new());
  bool filter_ready = false;
  // Set when the running application has to give up; ends the run as a start failure.
  std::optional<std::string> failure;
  // The exit status of a run that only carried out a command line.
  int exit_status = 0;

  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  // Nothing that points at this state may outlive it: the Unix-signal and
  // timer sources, pending work and every handler of the window and its view
  // go first.
  ~Shell() {
    g_cancellable_cancel(pending.get());
    if (plans.timer) g_source_remove(plans.timer);
    for (guint source : sources) g_source_remove(source);
    if (view) g_signal_handlers_disconnect_by_data(view, this);
    if (window) g_signal_handlers_disconnect_by_data(window, this);
    if (calendars_window) g_signal_handlers_disconnect_by_data(calendars_window, this);
  }

  // Ends the event loop; `failure` (if set) makes the run a start failure.
  void quit() { g_application_quit(G_APPLICATION(app.get())); }
};

}  // namespace dayloft::gtk_shell
