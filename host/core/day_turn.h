#pragma once
// The day the Calendars window counts events on, and when it counts again:
// the day the planner displays (today unless the user has paged to another),
// said the way the page's date header says it, and the instant the local day
// turns, when a display of today moves on to the new day.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/calendar.h"

namespace dayloft {

// A source's line in the Calendars window: "No events today", "1 event
// today", "1,440 events today", or for another day "3 events on Fri 18 Dec".
std::string events_line(std::size_t count, calendar::LocalDay day, calendar::LocalDay today);

// "Fri 18 Dec": the day as the page's date header writes it.
std::string short_day_name(calendar::LocalDay day);

// The local date of the instant `unix_seconds`, in the process's zone (TZ).
calendar::LocalDay local_day_of(std::int64_t unix_seconds);

// The first instant (Unix seconds) of the local day after the one that holds
// `unix_seconds`, in the process's zone: its midnight, or where a change of
// the clocks skips midnight, the first time the day has.
std::int64_t next_day_start(std::int64_t unix_seconds);

// The day the window counts once the day has turned from `old_today` to
// `today`: a display of the old today follows to the new one, as the page's
// does; a display of another day stays where it is.
calendar::LocalDay displayed_after_turn(calendar::LocalDay displayed, calendar::LocalDay old_today,
                                        calendar::LocalDay today);

}  // namespace dayloft
