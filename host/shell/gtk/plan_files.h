#pragma once
// Plan files the user exports and restores: from the menu's choosers and
// from --export and --restore. An export writes the plan the page last sent;
// what arrives before the page has sent one waits for it.
#include <gio/gio.h>

#include <optional>
#include <string>

namespace dayloft::gtk_shell {

struct Shell;

// Writes the page's latest plan to `file`, replacing it whole (through a
// link, keeping an existing file's mode: file_writes.h write_whole); the
// reason when it could not.
std::optional<std::string> export_plan(Shell& shell, GFile* file);

// Exports once the page has sent its plan (at once if it has), then answers
// `line` with the exit status and any error.
void export_when_ready(Shell& shell, GApplicationCommandLine* line, GFile* file);

// Reads `file` (a regular file of at most the size limit, read at once or
// refused at once) and hands it to the page for the restore confirmation, or
// the reason it cannot be read for the page to tell; once the page is ready.
void offer_restore(Shell& shell, GFile* file);

// The page has sent its plan: the exports and the restore that waited for it
// are carried out now.
void answer_waiting_files(Shell& shell);

// At quit: the exports still waiting for the page are answered with a failure.
void refuse_waiting_exports(Shell& shell);

// The name the user knows `file` by, for messages.
std::string display_name(GFile* file);

}  // namespace dayloft::gtk_shell
