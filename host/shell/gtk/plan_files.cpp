/*
 * Exports the page's latest plan to files and hands restore files to the page, holding each
 * request until the page has reported ready. Command-line exports keep the application alive with
 * g_application_hold and wait in shell.plans.exports. answer_waiting_files completes them,
 * together with a waiting restore and notices, and refuse_waiting_exports fails them at quit. Each
 * hold is matched by one release, in finish_export or refuse_waiting_exports.
 */
#include "shell/gtk/plan_files.h"

#include <string>
#include <utility>
#include <vector>

#include "core/backups.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/file_reads.h"
#include "shell/gtk/file_writes.h"
#include "shell/gtk/notices.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

// Reports to the command line that asked, sets its exit status to 1 on failure and 0 otherwise,
// and releases the hold taken in export_when_ready.
void finish_export(Shell& shell, Plans::Export& waiting) {
  const std::optional<std::string> problem = export_plan(shell, waiting.file.get());
  if (problem) {
    g_application_command_line_printerr(waiting.line.get(), "%s: cannot export the plan to %s: %s\n",
                                        shell.context.identity.product_name.c_str(),
                                        display_name(waiting.file.get()).c_str(), problem->c_str());
  }
  const int status = problem ? 1 : 0;
  g_application_command_line_set_exit_status(waiting.line.get(), status);
  // A remote caller gets its status through the command line object. For a local one the process's
  // own exit status must carry it.
  if (!g_application_command_line_get_is_remote(waiting.line.get())) shell.exit_status = status;
  g_application_release(G_APPLICATION(shell.app.get()));
}

// The script that hands the page `file` to restore, or why it cannot be read.
std::string restore_script(GFile* file) {
  // A null basename falls back to an empty name. The display name is valid UTF-8 even when the
  // file name is not.
  g_autofree gchar* base = g_file_get_basename(file);
  g_autofree gchar* shown = g_filename_display_name(base ? base : "");
  const std::string name = shown;
  g_autofree gchar* path = g_file_get_path(file);
  if (path == nullptr) return restore_refusal_script(name, "it is not a local file");
  // Never more than the limit, whatever the file claims its size is, and
  // never a wait on a pipe no one writes to.
  const FileRead read = read_regular_file(path, kPlanFileLimit);
  switch (read.outcome) {
    case FileRead::Outcome::kTooLarge:
      // The read stops at the limit, so the real size is unknown. One byte over the limit asks for
      // the too-large message.
      return restore_refusal_script(name, *plan_file_size_refusal(kPlanFileLimit + 1));
    case FileRead::Outcome::kNotAFile:
      return restore_refusal_script(name, "it is a folder, a device or a pipe, not a file");
    case FileRead::Outcome::kUnreadable:
      return restore_refusal_script(name, "it cannot be read (" + read.problem + ")");
    case FileRead::Outcome::kRead:
      break;
  }
  // The text goes into a page script, so it must be UTF-8; anything else is refused as not being
  // JSON.
  if (!g_utf8_validate(read.text.data(), static_cast<gssize>(read.text.size()), nullptr)) {
    return restore_refusal_script(name, "it is not valid JSON");
  }
  return restore_event_script(name, read.text);
}

}  // namespace

std::string display_name(GFile* file) {
  g_autofree gchar* name = g_file_get_parse_name(file);
  return name;
}

std::optional<std::string> export_plan(Shell& shell, GFile* file) {
  // Before the page has sent a plan there is nothing to write.
  if (!shell.plans.latest) return std::string("the plan has not been loaded yet");
  g_autofree gchar* path = g_file_get_path(file);
  if (path == nullptr) return std::string("it is not a local file");
  g_autoptr(GError) error = nullptr;
  if (!write_whole(path, *shell.plans.latest, 0666, &error)) return write_failure(error);
  return std::nullopt;
}

void export_when_ready(Shell& shell, GApplicationCommandLine* line, GFile* file) {
  g_application_hold(G_APPLICATION(shell.app.get()));
  // References are taken because a queued request outlives this call.
  Plans::Export waiting{GObjectPtr<GApplicationCommandLine>(G_APPLICATION_COMMAND_LINE(g_object_ref(line))),
                        GObjectPtr<GFile>(G_FILE(g_object_ref(file)))};
  if (shell.plans.page_ready) {
    finish_export(shell, waiting);
  } else {
    shell.plans.exports.push_back(std::move(waiting));
  }
}

void offer_restore(Shell& shell, GFile* file) {
  // A newer restore replaces one still waiting, so only the latest file is offered.
  shell.plans.restore_script = restore_script(file);
  if (shell.plans.page_ready && shell.view) {
    compat::run_page_script(shell.view, *shell.plans.restore_script);
    // Cleared after running, so answer_waiting_files does not offer the same file again.
    shell.plans.restore_script.reset();
  }
}

void answer_waiting_files(Shell& shell) {
  Plans& plans = shell.plans;
  // Moved out and cleared before finishing, so the loop walks a list of its own; the moved-from
  // vector is not relied on to be empty.
  std::vector<Plans::Export> exports = std::move(plans.exports);
  plans.exports.clear();
  for (Plans::Export& waiting : exports) finish_export(shell, waiting);
  // A window opened only for an export is closed once the exports are answered.
  if (!exports.empty() && plans.window_for_export && shell.window) {
    plans.window_for_export = false;
    gtk_widget_destroy(GTK_WIDGET(shell.window));
  }
  if (plans.restore_script && shell.view) {
    compat::run_page_script(shell.view, *plans.restore_script);
    plans.restore_script.reset();
  }
  tell_waiting_notices(shell);
}

void refuse_waiting_exports(Shell& shell) {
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

}  // namespace dayloft::gtk_shell
