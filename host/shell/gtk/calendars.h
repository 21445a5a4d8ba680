#pragma once
// The user's calendars in the app: the store made at start, the page's
// same-origin address for a day's events, the event that tells the page a
// source changed, the Calendars… window, --add-calendar, and the export of
// the schedule as an iCalendar file.
#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/calendar_sources.h"
#include "core/resolver.h"

namespace dayloft::gtk_shell {

struct Shell;

// Makes the store (sources in the config folder, copies in the data folder)
// and reads and fetches the sources.
void install_calendars(Shell& shell);

// The answer to the page's request for a day's events, or nothing when `uri`
// is not that address.
std::optional<Answer> calendar_answer(Shell& shell, std::string_view uri);

// Adds a source (a file's path already made absolute by the caller); the
// reason when it is not added.
std::optional<std::string> add_calendar(Shell& shell, const calendars::SourceArgument& argument,
                                        const std::string& label);

// The Calendars window, made or brought forward, and its list brought up
// to date with the sources (when it is open).
void show_calendars_window(Shell& shell);
void refresh_calendars_window(Shell& shell);

// Writes the schedule's blocks, from the plan the page last sent, to `file`
// as an iCalendar file; the reason when it could not.
std::optional<std::string> export_schedule(Shell& shell, GFile* file);

}  // namespace dayloft::gtk_shell
