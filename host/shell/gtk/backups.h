#pragma once
// The plan in files the user owns. The page sends the whole plan, as a plan
// file's text, over the one script message channel when it starts and after
// every change; the host writes the day's backup from it (a quiet moment
// after the change, at once before a rollover, and at quit: here; the writing
// itself: backup_writer.h), and exports and restores plan files
// (plan_files.h) once the page has sent it.
#include <webkit2/webkit2.h>

namespace dayloft::gtk_shell {

struct Shell;

// Opens the channel the page sends its plan through. The build that shows
// the development server's page opens none.
void install_plan_channel(Shell& shell);

// Follows the page's loads: a page being loaded is not ready for a restore
// until it has sent its plan.
void watch_page_loads(Shell& shell, WebKitWebView* view);

// Tries again the backup that failed, if any (a newer one waiting goes
// instead): called once the disk has room again, so that the bar goes without
// waiting for the next change.
void retry_failed_backup(Shell& shell);

// At quit: writes the day's backup now if one is waiting, and answers the
// exports still waiting for the page with a failure.
void finish_plans_at_quit(Shell& shell);

}  // namespace dayloft::gtk_shell
