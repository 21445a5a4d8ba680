#pragma once
// The plan in files the user owns. The page sends the whole plan, as a plan
// file's text, over the one script message channel when it starts and after
// every change; the host writes the day's backup from it (a quiet moment
// after the change, at once before a rollover, and at quit), exports it on
// request, and hands the page files to restore as an event.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace dayloft::gtk_shell {

struct Shell;

// Opens the channel the page sends its plan through. The build that shows
// the development server's page opens none.
void install_plan_channel(Shell& shell);

// Follows the page's loads: a page being loaded is not ready for a restore
// until it has sent its plan.
void watch_page_loads(Shell& shell, WebKitWebView* view);

// The folder of the day files, inside the data folder.
std::string backups_folder(const Shell& shell);

// Tries again the backup that failed, if any (a newer one waiting goes
// instead): called once the disk has room again, so that the bar goes without
// waiting for the next change.
void retry_failed_backup(Shell& shell);

// At quit: writes the day's backup now if one is waiting, and answers the
// exports still waiting for the page with a failure.
void finish_plans_at_quit(Shell& shell);

// Writes the page's latest plan to `file`, replacing it whole; the reason
// when it could not.
std::optional<std::string> export_plan(Shell& shell, GFile* file);

// Exports once the page has sent its plan (at once if it has), then answers
// `line` with the exit status and any error.
void export_when_ready(Shell& shell, GApplicationCommandLine* line, GFile* file);

// Reads `file` (refusing one above the size limit unread) and hands it to
// the page for the restore confirmation, or the reason it cannot be read for
// the page to tell; once the page is ready.
void offer_restore(Shell& shell, GFile* file);

// The name the user knows `file` by, for messages.
std::string display_name(GFile* file);

}  // namespace dayloft::gtk_shell
