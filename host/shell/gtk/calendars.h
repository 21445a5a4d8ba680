#pragma once
// The user's calendars in the app: the store made at start, the page's
// same-origin address for a day's events, the event that tells the page a
// source changed, the Calendars… window, the warning of a start after a
// death in a read, --add-calendar, and the export of the schedule as an
// iCalendar file.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/calendar_sources.h"
#include "core/resolver.h"

namespace dayloft::gtk_shell {

struct Shell;

// Makes the store (sources in the config folder, copies in the data folder)
// and hands the reading and fetching of the sources to its worker.
void install_calendars(Shell& shell);

// Stops the calendars' worker at quit: a read in progress is left, never
// waited for, and leaves no sign of a crash behind.
void finish_calendars_at_quit(Shell& shell);

// Whether `uri` is the page's request for a day's events; when it is,
// `answer` gets the answer, now or once the sources' parts of the day are
// read (on this thread, never after the shell's state is gone).
bool answer_calendar_request(Shell& shell, std::string_view uri, std::function<void(Answer)> answer);

// Adds a source (a file's path already made absolute by the caller); `done`
// gets the reason when it is not added, once that is known.
void add_calendar(Shell& shell, const calendars::SourceArgument& argument, const std::string& label,
                  std::function<void(std::optional<std::string>)> done);

// The Calendars window, made or brought forward, and its list brought up
// to date with the sources (when it is open).
void show_calendars_window(Shell& shell);
void refresh_calendars_window(Shell& shell);

// A warning bar telling that the last run closed while reading a calendar
// and that calendars are paused, with "Resume" and "Remove …"; hidden
// otherwise. For the main window (`narrow`, its buttons under the text) or
// the Calendars window; kept up to date with the store by the caller.
GtkWidget* make_paused_bar(Shell& shell, bool narrow);
void refresh_paused_bar(Shell& shell, GtkWidget* bar);

// Writes the schedule's blocks, from the plan the page last sent, to `file`
// as an iCalendar file; the reason when it could not.
std::optional<std::string> export_schedule(Shell& shell, GFile* file);

}  // namespace dayloft::gtk_shell
