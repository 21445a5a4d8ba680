/*
 * Takes the plan the page posts over its own scheme and turns it into the day's backup, held in
 * shell.plans.pending until it is written at the schedule's quiet moment, when the day changes,
 * when a post asks for it at once, on a retry or at quit. plan_answer only checks and answers the
 * request and leaves the text in its out-parameter; take_posted_plan then stores it, fires or
 * re-arms the single GLib timer kept in plans.timer, and marks the page ready. write_now is the
 * one path that clears the timer, tells the schedule it wrote, and hands the pending backup to
 * write_backup.
 */
#include "shell/gtk/backups.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/backups.h"
#include "core/origin.h"
#include "shell/gtk/backup_writer.h"
#include "shell/gtk/plan_files.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

// The local calendar day from GLib's local clock; it dates each posted plan and decides when a
// pending one belongs to an earlier day.
LocalDay today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

// The timer is removed first so it cannot fire after this write, and schedule.written() is told
// even when nothing is pending. The backup is moved out and pending reset before writing, so a
// failed write is kept by write_backup as plans.failed rather than left pending.
void write_now(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.timer) g_source_remove(plans.timer);
  plans.timer = 0;
  plans.schedule.written();
  if (!plans.pending) return;
  const DayBackup backup = std::move(*plans.pending);
  plans.pending.reset();
  write_backup(shell, backup);
}

// Any earlier timer is replaced, so at most one is armed; no due time means none is armed. A due
// time already past gives a negative wait, clamped to 0 so it fires on the next loop turn; due in
// 1500 ms gives a 1500 ms timeout.
void arm_timer(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.timer) g_source_remove(plans.timer);
  plans.timer = 0;
  const std::optional<BackupSchedule::Clock::time_point> due = plans.schedule.due();
  if (!due) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - BackupSchedule::Clock::now());
  // The callback zeroes plans.timer before write_now so that write_now does not remove the source
  // being dispatched, which returning G_SOURCE_REMOVE already ends.
  plans.timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(0, wait.count())), +[](gpointer data) -> gboolean {
    auto* shell = static_cast<Shell*>(data);
    shell->plans.timer = 0;
    write_now(*shell);
    return G_SOURCE_REMOVE;
  }, &shell);
}

// The body WebKit hands over is already in memory: reading it does not wait.
std::optional<std::string> request_body(WebKitURISchemeRequest* request) {
  // No body gives nullopt, answered 400 by plan_answer; the body is read in 64 KiB pieces until a
  // read returns 0, and any read error drops what was gathered.
  g_autoptr(GInputStream) body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const gssize read = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
    if (read < 0) return std::nullopt;
    if (read == 0) return text;
    text.append(buffer, static_cast<std::size_t>(read));
  }
}

// An answer with a status and no body; no-store keeps it out of any cache.
Answer status_answer(int status) {
  Answer answer;
  answer.status = status;
  answer.content_type = "text/plain";
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only the start of a load clears readiness; take_posted_plan sets it again on the new page's
  // first post.
  if (event == WEBKIT_LOAD_STARTED) static_cast<Shell*>(data)->plans.page_ready = false;
}

}  // namespace

// read_plan_post judges address, method, Origin and Content-Type: nullopt for other addresses lets
// the caller serve them, a refusal code is answered as is. Then another view, or a view not
// showing the page, gets 403, an unreadable body 400, and a heard plan 204.
std::optional<Answer> plan_answer(Shell& shell, WebKitURISchemeRequest* request, std::optional<PostedPlan>& posted) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const auto header = [headers](const char* name) -> std::optional<std::string_view> {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? std::optional<std::string_view>(value) : std::nullopt;
  };
  const PlanPost post = read_plan_post(
      {webkit_uri_scheme_request_get_uri(request), method ? method : "GET", header("Origin"), header("Content-Type")},
      kPageOrigin);
  if (!post.matches) return std::nullopt;
  if (post.refusal != 0) return status_answer(post.refusal);
  // Only the window's own view, while it shows the page, hands over the plan.
  if (shell.view == nullptr || webkit_uri_scheme_request_get_web_view(request) != shell.view ||
      !showing_the_page(shell.view)) {
    return status_answer(403);
  }
  std::optional<std::string> text = request_body(request);
  if (!text) return status_answer(400);
  posted = PostedPlan{std::move(*text), post.held, post.saved_at_ms, post.now};
  return status_answer(204);
}

// The plan the page posts when it starts and after every change.
void take_posted_plan(Shell& shell, PostedPlan posted) {
  Plans& plans = shell.plans;
  // The day is read once per post; a pending backup of an earlier day is written under its own day
  // before this one replaces it.
  const LocalDay day = today();
  // A change of an earlier day still waiting is that day's last word.
  if (plans.pending && plans.pending->day != day) write_now(shell);
  // The text is copied into plans.latest here because posted.text is moved into the pending backup
  // on the next line.
  plans.latest = posted.text;
  plans.pending = DayBackup{day, std::move(posted.text), posted.held, posted.saved_at_ms};
  // A post marked now is written at once, which also cancels the timer; otherwise the schedule is
  // told of the change and the timer re-armed from its new due time.
  if (posted.now) {
    write_now(shell);
  } else {
    plans.schedule.changed(BackupSchedule::Clock::now());
    arm_timer(shell);
  }
  // Only the first post after a load marks the page ready and answers the file requests waiting
  // for it.
  if (!plans.page_ready) {
    plans.page_ready = true;
    answer_waiting_files(shell);
  }
}

// page_ready starts false, so nothing counts as ready before the first post; &shell is handed to
// the signal, so the Shell has to outlive the view.
void watch_page_loads(Shell& shell, WebKitWebView* view) {
  shell.plans.page_ready = false;
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), &shell);
}

// A pending backup is newer than the failed one and is written instead. The failed one is copied
// so that write_backup is not handed plans.failed itself, which it sets again on failure.
void retry_failed_backup(Shell& shell) {
  Plans& plans = shell.plans;
  if (plans.pending) {
    write_now(shell);
  } else if (plans.failed) {
    const DayBackup again = *plans.failed;
    write_backup(shell, again);
  }
}

// The pending backup is written before the waiting exports are refused.
void finish_plans_at_quit(Shell& shell) {
  write_now(shell);
  refuse_waiting_exports(shell);
}

}  // namespace dayloft::gtk_shell
