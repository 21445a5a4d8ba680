#include "shell/gtk/backups.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/backups.h"
#include "core/origin.h"
#include "shell/gtk/backup_writer.h"
#include "shell/gtk/plan_files.h"
#include "shell/gtk/plan_json.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

constexpr char kChannel[] = "dayloft";

LocalDay today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

void write_now(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.timer) g_source_remove(plans.timer);
  plans.timer = 0;
  plans.schedule.written();
  if (!plans.pending) return;
  const Plans::Backup backup = std::move(*plans.pending);
  plans.pending.reset();
  write_backup(shell, backup);
}

void arm_timer(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.timer) g_source_remove(plans.timer);
  plans.timer = 0;
  const std::optional<BackupSchedule::Clock::time_point> due = plans.schedule.due();
  if (!due) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - BackupSchedule::Clock::now());
  plans.timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(0, wait.count())), +[](gpointer data) -> gboolean {
    auto* shell = static_cast<Shell*>(data);
    shell->plans.timer = 0;
    write_now(*shell);
    return G_SOURCE_REMOVE;
  }, &shell);
}

// A message on the channel: only the page, on its own origin, is heard.
void plan_received(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->view == nullptr || !showing_the_page(shell->view)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (!jsc_value_is_object(value) || string_member(value, "type") != "plan") return;
  std::optional<std::string> text = string_member(value, "text");
  if (!text) return;
  Plans& plans = shell->plans;
  const LocalDay day = today();
  // A change of an earlier day still waiting is that day's last word.
  if (plans.pending && plans.pending->day != day) write_now(*shell);
  plans.latest = *text;
  plans.pending = Plans::Backup{day, std::move(*text), boolean_member(value, "empty")};
  if (boolean_member(value, "now")) {
    write_now(*shell);
  } else {
    plans.schedule.changed(BackupSchedule::Clock::now());
    arm_timer(*shell);
  }
  if (!plans.page_ready) {
    plans.page_ready = true;
    answer_waiting_files(*shell);
  }
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<Shell*>(data)->plans.page_ready = false;
}

}  // namespace

void install_plan_channel(Shell& shell) {
  if (shell.variant.shown_origin != kPageOrigin) return;
  g_signal_connect(shell.user_content.get(), (std::string("script-message-received::") + kChannel).c_str(),
                   G_CALLBACK(plan_received), &shell);
  webkit_user_content_manager_register_script_message_handler(shell.user_content.get(), kChannel);
}

void watch_page_loads(Shell& shell, WebKitWebView* view) {
  shell.plans.page_ready = false;
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), &shell);
}

void retry_failed_backup(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.pending) {
    write_now(shell);
  } else if (plans.failed) {
    const Plans::Backup again = *plans.failed;
    write_backup(shell, again);
  }
}

void finish_plans_at_quit(Shell& shell) {
  write_now(shell);
  refuse_waiting_exports(shell);
}

}  // namespace dayloft::gtk_shell
