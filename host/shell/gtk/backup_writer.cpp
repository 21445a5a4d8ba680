/*
 * Writes a day's backup into the backups folder under the data folder and keeps the warning bar in
 * step: a failure stores the backup in shell.plans.failed and sets a problem, and a later
 * successful write clears both.
 */
#include "shell/gtk/backup_writer.h"

#include <glib.h>

#include <cerrno>
#include <utility>

#include "core/backups.h"
#include "core/paths.h"
#include "shell/gtk/day_files.h"
#include "shell/gtk/file_writes.h"
#include "shell/gtk/notices.h"

namespace dayloft::gtk_shell {
namespace {

// An unchanged problem returns early, so the warning bar is refreshed only when its text changes.
void set_problem(Shell& shell, std::string problem) {
  if (problem == shell.plans.problem) return;
  shell.plans.problem = std::move(problem);
  refresh_warning_bar(shell);
}

}  // namespace

std::string backups_folder(const Shell& shell) { return join_path(shell.folders.data, kBackupsFolderName); }

void write_backup(Shell& shell, const DayBackup& backup) {
  const std::string folder = backups_folder(shell);
  std::string reason;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !keep_private(folder)) {
    reason = std::string("cannot make the folder ") + folder + ": " + g_strerror(errno);
  } else {
    const DayFileOutcome outcome =
        write_day_file(folder, backup, shell.plans.last_written, g_get_real_time() / G_TIME_SPAN_MILLISECOND);
    if (outcome.kind == DayFileOutcome::Kind::kKept) return;  // the day's plan with something in it stays
    if (outcome.kind == DayFileOutcome::Kind::kWritten) {
      shell.plans.failed.reset();
      set_problem(shell, "");
      return;
    }
    reason = "cannot write " + outcome.path + ": " + outcome.problem;
  }
  // The failed backup is kept for a retry, and the reason goes both to standard error and to the
  // warning bar.
  shell.plans.failed = backup;
  g_printerr("%s: the plan could not be backed up: %s\n", shell.context.identity.product_name.c_str(), reason.c_str());
  set_problem(shell, "Your plan could not be backed up: " + reason + ". The next change tries again.");
}

}  // namespace dayloft::gtk_shell
