#pragma once
// Export Plan… and Restore From File…: the desktop's own file chooser (a
// sandboxed desktop's portal where there is one), then the plan's files.

namespace dayloft::gtk_shell {

struct Shell;

// A save dialog for a plan file, named for today in the documents folder.
void choose_export_file(Shell& shell);

// An open dialog for a plan file, in the backups folder, showing .json files.
void choose_restore_file(Shell& shell);

}  // namespace dayloft::gtk_shell
