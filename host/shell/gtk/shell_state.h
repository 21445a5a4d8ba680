#pragma once
// The GTK shell's state, from start until the event loop has ended: what every
// part of the backend (application, menus, window, web context, notices) reads
// and writes. The window and its view belong to GTK (the application keeps the
// window); `window`, `view` and the notices are cleared when the window is
// destroyed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/recovery.h"
#include "core/settings.h"
#include "core/storage.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/variant.h"

namespace dayloft::gtk_shell {

// Native notices above the page: low disk space, and a page that keeps dying.
struct Notices {
  GtkInfoBar* space_bar = nullptr;
  GtkLabel* space_label = nullptr;
  GtkInfoBar* crash_bar = nullptr;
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

  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  // Nothing that points at this state may outlive it: the Unix-signal and
  // timer sources, pending work and every handler of the window and its view
  // go first.
  ~Shell() {
    g_cancellable_cancel(pending.get());
    for (guint source : sources) g_source_remove(source);
    if (view) g_signal_handlers_disconnect_by_data(view, this);
    if (window) g_signal_handlers_disconnect_by_data(window, this);
  }

  // Ends the event loop; `failure` (if set) makes the run a start failure.
  void quit() { g_application_quit(G_APPLICATION(app.get())); }
};

}  // namespace dayloft::gtk_shell
