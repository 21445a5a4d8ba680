#include "shell/gtk/backup_writer.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>
#include <vector>

#include "core/backups.h"
#include "core/paths.h"
#include "core/plan_file.h"
#include "shell/gtk/file_writes.h"
#include "shell/gtk/notices.h"
#include "shell/gtk/plan_json.h"

namespace dayloft::gtk_shell {
namespace {

// What the day's file holds, as far as an empty plan may replace it.
ExistingBackup existing_backup_at(const std::string& path) {
  g_autofree gchar* contents = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, &error)) {
    return g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) ? ExistingBackup::kNone : ExistingBackup::kNotEmpty;
  }
  return existing_backup(read_plan(contents));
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

void set_problem(Shell& shell, std::string problem) {
  if (problem == shell.plans.problem) return;
  shell.plans.problem = std::move(problem);
  refresh_warning_bar(shell);
}

}  // namespace

std::string backups_folder(const Shell& shell) { return join_path(shell.folders.data, kBackupsFolderName); }

void write_backup(Shell& shell, const Plans::Backup& backup) {
  const std::string folder = backups_folder(shell);
  const std::string name = backup_file_name(backup.day);
  const std::string path = join_path(folder, name);
  std::string reason;
  g_autoptr(GError) error = nullptr;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !keep_private(folder)) {
    reason = std::string("cannot make the folder ") + folder + ": " + g_strerror(errno);
  } else if (backup.empty && !backup_may_replace(true, existing_backup_at(path))) {
    return;  // the day's plan with something in it stays
  } else if (write_whole(path, backup.text, 0600, &error)) {
    shell.plans.failed.reset();
    set_problem(shell, "");
    tidy_backups(folder, name);
    return;
  } else {
    reason = "cannot write " + path + ": " + write_failure(error);
  }
  shell.plans.failed = backup;
  g_printerr("%s: the plan could not be backed up: %s\n", shell.context.identity.product_name.c_str(), reason.c_str());
  set_problem(shell, "Your plan could not be backed up: " + reason + ". The next change tries again.");
}

}  // namespace dayloft::gtk_shell
