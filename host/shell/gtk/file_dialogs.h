#pragma once
// Export Plan…, Restore From File…, a calendar file to add and Export
// Schedule as Calendar…: the desktop's own file chooser (a sandboxed
// desktop's portal where there is one), then what the file is for.

namespace dayloft::gtk_shell {

struct Shell;

// A save dialog for a plan file, named for today in the documents folder.
void choose_export_file(Shell& shell);

// An open dialog for a plan file, in the backups folder, showing .json files.
void choose_restore_file(Shell& shell);

// An open dialog for a calendar file to add, showing .ics files.
void choose_calendar_file(Shell& shell);

// A save dialog for the schedule as an iCalendar file.
void choose_schedule_export_file(Shell& shell);

}  // namespace dayloft::gtk_shell
