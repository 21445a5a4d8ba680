#pragma once
// Writing the day's backup file: into a folder of the user's alone, by the
// rules of day_files.h, and a failure shown on the warning bar until a write
// succeeds.
#include <string>

#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {

// The folder of the day files, inside the data folder.
std::string backups_folder(const Shell& shell);

// Writes `backup` as its day's file. On failure it is kept as the one to try
// again (shell.plans.failed) and the reason is logged and shown.
void write_backup(Shell& shell, const DayBackup& backup);

}  // namespace dayloft::gtk_shell
