#include "shell/gtk/notices.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/origin.h"
#include "core/recovery.h"
#include "core/storage.h"
#include "shell/gtk/backups.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

// Runs now and then while the window is open: statvfs is one system call, so
// a check every few seconds costs nothing noticeable.
constexpr guint kSpaceCheckSeconds = 5;

// The warning bar tells of the most pressing of its two troubles: a disk
// about to refuse the page's storage, then a backup that could not be written.
void check_space(Shell& shell) {
  if (!shell.notices.space_bar) return;
  std::string warning = low_space_warning(free_space(shell.folders.data));
  const bool space_returned = shell.notices.low_space && warning.empty();
  shell.notices.low_space = !warning.empty();
  // A backup that failed for want of room is written once there is room.
  if (space_returned && shell.plans.failed) retry_failed_backup(shell);
  if (warning.empty()) warning = shell.plans.problem;
  if (!warning.empty()) gtk_label_set_text(shell.notices.space_label, warning.c_str());
  gtk_widget_set_visible(GTK_WIDGET(shell.notices.space_bar), !warning.empty());
}

// An info bar of `type` holding `label`, hidden until shown on purpose.
GObjectPtr<GtkInfoBar> make_bar(GtkInfoBar* bar, GtkMessageType type, GtkLabel* label) {
  GObjectPtr<GtkInfoBar> owned(GTK_INFO_BAR(g_object_ref_sink(bar)));
  gtk_info_bar_set_message_type(bar, type);
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_xalign(label, 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), GTK_WIDGET(label));
  gtk_widget_show(GTK_WIDGET(label));
  gtk_widget_set_no_show_all(GTK_WIDGET(bar), TRUE);
  return owned;
}

void reload_page(Shell& shell) {
  const char* uri = webkit_web_view_get_uri(shell.view);
  const std::string address = reload_address(uri ? std::optional<std::string_view>(uri) : std::nullopt,
                                             kPageOrigin, shell.variant.start_url);
  webkit_web_view_load_uri(shell.view, address.c_str());
}

void crash_bar_answered(GtkInfoBar* bar, gint, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  gtk_widget_hide(GTK_WIDGET(bar));
  shell->reloads.reset();
  if (shell->view) reload_page(*shell);
}

// The page's web process ended without being asked to (a crash, the memory
// limit): the window would keep the last frame and ignore input. The page is
// loaded again, which restores the saved state; a page that keeps dying is
// left for the user to reload.
void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool crashed = reason == WEBKIT_WEB_PROCESS_CRASHED;
  std::fprintf(stderr, "dayloft: the page's web process %s\n", crashed ? "crashed" : "exceeded its memory limit");
  if (shell->reloads.allow(ReloadBudget::Clock::now())) {
    reload_page(*shell);
  } else {
    gtk_widget_show(GTK_WIDGET(shell->notices.crash_bar));
  }
}

}  // namespace

void refresh_warning_bar(Shell& shell) { check_space(shell); }

void tell_page(Shell& shell, const HostNotice& notice) {
  // Kept even before the window is made: a subscription added from the
  // command line at start is added before the window opens.
  shell.notices.for_page.push_back(host_notice_script(notice));
  if (shell.plans.page_ready) tell_waiting_notices(shell);
}

void tell_waiting_notices(Shell& shell) {
  // Only the page on the app's own origin hears it; an error page shown
  // instead has no notifications.
  if (!shell.view || !showing_the_page(shell.view)) return;
  for (const std::string& script : shell.notices.for_page) compat::run_page_script(shell.view, script);
  shell.notices.for_page.clear();
}

void add_notices(Shell& shell, GtkBox* column, WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated), &shell);

  auto* space_label = GTK_LABEL(gtk_label_new(nullptr));
  const GObjectPtr<GtkInfoBar> space_bar =
      make_bar(GTK_INFO_BAR(gtk_info_bar_new()), GTK_MESSAGE_WARNING, space_label);
  const GObjectPtr<GtkInfoBar> crash_bar =
      make_bar(GTK_INFO_BAR(gtk_info_bar_new_with_buttons("Reload", GTK_RESPONSE_ACCEPT, nullptr)), GTK_MESSAGE_ERROR,
               GTK_LABEL(gtk_label_new("The planner stopped working several times. Your saved tasks are kept.")));
  g_signal_connect(crash_bar.get(), "response", G_CALLBACK(crash_bar_answered), &shell);
  gtk_box_pack_start(column, GTK_WIDGET(crash_bar.get()), FALSE, FALSE, 0);
  gtk_box_pack_start(column, GTK_WIDGET(space_bar.get()), FALSE, FALSE, 0);
  // Field by field: what waits for the page (notices told before the window
  // was made) stays.
  shell.notices.space_bar = space_bar.get();
  shell.notices.space_label = space_label;
  shell.notices.crash_bar = crash_bar.get();

  check_space(shell);
  shell.sources.push_back(g_timeout_add_seconds(kSpaceCheckSeconds, +[](gpointer data) -> gboolean {
    check_space(*static_cast<Shell*>(data));
    return G_SOURCE_CONTINUE;
  }, &shell));
}

}  // namespace dayloft::gtk_shell

