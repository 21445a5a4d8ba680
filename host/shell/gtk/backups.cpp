#include "shell/gtk/backups.h"

#include <glib/gstdio.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/backups.h"
#include "core/origin.h"
#include "core/paths.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/notices.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

constexpr char kChannel[] = "dayloft";
constexpr const char* kLists[] = {"brainDumpTasks", "goalTasks", "scheduledTasks"};

LocalDay today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

// Why a write failed, in the system's words ("No space left on device"), for
// messages that name the file themselves: GLib's own message names the
// temporary file the text went to, which the user never chose or sees.
std::string write_failure(const GError* error) {
  static constexpr std::pair<GFileError, int> kCauses[] = {
      {G_FILE_ERROR_NOSPC, ENOSPC}, {G_FILE_ERROR_ROFS, EROFS},   {G_FILE_ERROR_ACCES, EACCES},
      {G_FILE_ERROR_PERM, EPERM},   {G_FILE_ERROR_IO, EIO},       {G_FILE_ERROR_NOENT, ENOENT},
      {G_FILE_ERROR_NOTDIR, ENOTDIR}, {G_FILE_ERROR_ISDIR, EISDIR}, {G_FILE_ERROR_NAMETOOLONG, ENAMETOOLONG},
  };
  if (error->domain == G_FILE_ERROR) {
    for (const auto& [code, number] : kCauses) {
      if (error->code == code) return g_strerror(number);
    }
  }
  return error->message;
}

// Replaces `path` whole: the text goes to a temporary file beside it, is
// flushed to the disk and renamed over it, so a crash at any moment leaves
// the old file or the new one.
bool write_whole(const std::string& path, const std::string& text, int mode, std::string& reason) {
  g_autoptr(GError) error = nullptr;
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  if (g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()), flags, mode, &error)) {
    return true;
  }
  reason = write_failure(error);
  return false;
}

// What the day's file holds, as far as an empty plan may replace it. A file
// that cannot be read or understood counts as holding something.
ExistingBackup existing_backup(const std::string& path) {
  g_autofree gchar* contents = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, &error)) {
    return g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) ? ExistingBackup::kNone : ExistingBackup::kNotEmpty;
  }
  g_autoptr(JSCContext) js = jsc_context_new();
  g_autoptr(JSCValue) plan = jsc_value_new_from_json(js, contents);
  if (plan == nullptr || !jsc_value_is_object(plan)) return ExistingBackup::kNotEmpty;
  for (const char* key : kLists) {
    g_autoptr(JSCValue) list = jsc_value_object_get_property(plan, key);
    if (!jsc_value_is_array(list)) return ExistingBackup::kNotEmpty;
    g_autoptr(JSCValue) length = jsc_value_object_get_property(list, "length");
    if (jsc_value_to_int32(length) != 0) return ExistingBackup::kNotEmpty;
  }
  return ExistingBackup::kEmpty;
}

// The day files beyond the newest ones, once a newer one is written, and the
// temporary files of writes a killed process never finished.
void tidy_backups(const std::string& folder, const std::string& written) {
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  std::vector<std::string> removed = backups_to_remove(names, written);
  std::copy_if(names.begin(), names.end(), std::back_inserter(removed),
               [](const std::string& name) { return unfinished_backup_write(name); });
  for (const std::string& name : removed) g_remove(join_path(folder, name).c_str());
}

// Takes from the folder any access of others (an older copy, a restore from
// another machine); what the user set for themselves stays.
bool private_to_the_user(const std::string& folder) {
  GStatBuf status;
  if (g_stat(folder.c_str(), &status) != 0) return false;
  return (status.st_mode & 077) == 0 || g_chmod(folder.c_str(), status.st_mode & 0700) == 0;
}

void set_problem(Shell& shell, std::string problem) {
  if (problem == shell.plans.problem) return;
  shell.plans.problem = std::move(problem);
  refresh_warning_bar(shell);
}

void write_backup(Shell& shell, const Plans::Backup& backup) {
  const std::string folder = backups_folder(shell);
  const std::string name = backup_file_name(backup.day);
  const std::string path = join_path(folder, name);
  std::string reason;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !private_to_the_user(folder)) {
    reason = std::string("cannot make the folder ") + folder + ": " + g_strerror(errno);
  } else if (backup.empty && !backup_may_replace(true, existing_backup(path))) {
    return;  // the day's plan with something in it stays
  } else if (write_whole(path, backup.text, 0600, reason)) {
    shell.plans.failed.reset();
    set_problem(shell, "");
    tidy_backups(folder, name);
    return;
  } else {
    reason = "cannot write " + path + ": " + reason;
  }
  shell.plans.failed = backup;
  g_printerr("%s: the plan could not be backed up: %s\n", shell.context.identity.product_name.c_str(), reason.c_str());
  set_problem(shell, "Your plan could not be backed up: " + reason + ". The next change tries again.");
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

void finish_export(Shell& shell, Plans::Export& waiting) {
  const std::optional<std::string> problem = export_plan(shell, waiting.file.get());
  if (problem) {
    g_application_command_line_printerr(waiting.line.get(), "%s: cannot export the plan to %s: %s\n",
                                        shell.context.identity.product_name.c_str(),
                                        display_name(waiting.file.get()).c_str(), problem->c_str());
  }
  const int status = problem ? 1 : 0;
  g_application_command_line_set_exit_status(waiting.line.get(), status);
  if (!g_application_command_line_get_is_remote(waiting.line.get())) shell.exit_status = status;
  g_application_release(G_APPLICATION(shell.app.get()));
}

// The page has sent its plan: what waited for it is done now.
void page_ready(Shell& shell) {
  Plans& plans = shell.plans;
  plans.page_ready = true;
  std::vector<Plans::Export> exports = std::move(plans.exports);
  plans.exports.clear();
  for (Plans::Export& waiting : exports) finish_export(shell, waiting);
  if (!exports.empty() && plans.window_for_export && shell.window) {
    plans.window_for_export = false;
    gtk_widget_destroy(GTK_WIDGET(shell.window));
  }
  if (plans.restore_script && shell.view) {
    compat::run_page_script(shell.view, *plans.restore_script);
    plans.restore_script.reset();
  }
}

std::optional<std::string> string_member(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) member = jsc_value_object_get_property(object, name);
  if (!jsc_value_is_string(member)) return std::nullopt;
  g_autofree gchar* text = jsc_value_to_string(member);
  return std::string(text);
}

bool boolean_member(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) member = jsc_value_object_get_property(object, name);
  return jsc_value_is_boolean(member) && jsc_value_to_boolean(member);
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
  if (!plans.page_ready) page_ready(*shell);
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

std::string backups_folder(const Shell& shell) { return join_path(shell.folders.data, kBackupsFolderName); }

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
  std::vector<Plans::Export> exports = std::move(shell.plans.exports);
  shell.plans.exports.clear();
  for (Plans::Export& waiting : exports) {
    g_application_command_line_printerr(waiting.line.get(), "%s: the plan was not exported: the application quit first\n",
                                        shell.context.identity.product_name.c_str());
    g_application_command_line_set_exit_status(waiting.line.get(), 1);
    if (!g_application_command_line_get_is_remote(waiting.line.get())) shell.exit_status = 1;
    g_application_release(G_APPLICATION(shell.app.get()));
  }
}

std::string display_name(GFile* file) {
  g_autofree gchar* name = g_file_get_parse_name(file);
  return name;
}

std::optional<std::string> export_plan(Shell& shell, GFile* file) {
  if (!shell.plans.latest) return std::string("the plan has not been loaded yet");
  g_autofree gchar* path = g_file_get_path(file);
  if (path == nullptr) return std::string("it is not a local file");
  std::string reason;
  if (!write_whole(path, *shell.plans.latest, 0666, reason)) return reason;
  return std::nullopt;
}

void export_when_ready(Shell& shell, GApplicationCommandLine* line, GFile* file) {
  g_application_hold(G_APPLICATION(shell.app.get()));
  Plans::Export waiting{GObjectPtr<GApplicationCommandLine>(G_APPLICATION_COMMAND_LINE(g_object_ref(line))),
                        GObjectPtr<GFile>(G_FILE(g_object_ref(file)))};
  if (shell.plans.page_ready) {
    finish_export(shell, waiting);
  } else {
    shell.plans.exports.push_back(std::move(waiting));
  }
}

void offer_restore(Shell& shell, GFile* file) {
  g_autofree gchar* base = g_file_get_basename(file);
  g_autofree gchar* shown = g_filename_display_name(base ? base : "");
  const std::string name = shown;
  std::string script;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, &error);
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  if (info == nullptr) {
    script = restore_refusal_script(name, std::string("it cannot be read (") + error->message + ")");
  } else if (const auto refusal = plan_file_size_refusal(static_cast<std::uint64_t>(g_file_info_get_size(info)))) {
    script = restore_refusal_script(name, *refusal);
  } else if (!g_file_load_contents(file, nullptr, &contents, &length, nullptr, &error)) {
    script = restore_refusal_script(name, std::string("it cannot be read (") + error->message + ")");
  } else if (length > kPlanFileLimit) {  // grew after it was measured
    script = restore_refusal_script(name, *plan_file_size_refusal(length));
  } else if (!g_utf8_validate(contents, static_cast<gssize>(length), nullptr)) {
    script = restore_refusal_script(name, "it is not valid JSON");
  } else {
    script = restore_event_script(name, std::string_view(contents, length));
  }
  shell.plans.restore_script = std::move(script);
  if (shell.plans.page_ready && shell.view) {
    compat::run_page_script(shell.view, *shell.plans.restore_script);
    shell.plans.restore_script.reset();
  }
}

}  // namespace dayloft::gtk_shell
