#pragma once
// What the host reads of a plan file's text. The page writes the plan and is
// the one that understands it; the host only looks inside for two things:
// what a day file already holds (which decides whether a new plan may
// replace it) and the time blocks it exports as a calendar.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/backups.h"
#include "core/calendar_sources.h"

namespace dayloft {

inline constexpr std::size_t kScheduledList = 2;

// A plan file's text as the shell parses it for the schedule's export.
struct PlanContents {
  // The length of each list of kPlanLists, in that order; nothing for a list
  // that is missing or is not an array.
  std::array<std::optional<std::size_t>, kPlanLists.size()> list_lengths;
  // The scheduled items that are time blocks (an instance id, a start and an
  // end), in the plan's order.
  std::vector<calendars::Block> blocks;
};

// The time blocks of the schedule, or nothing when the plan cannot be read
// or has no list of scheduled items.
std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan);

// What the day file `text` holds, as far as a new plan may replace it. Read
// here rather than with the web engine's JSON reader, whose first use costs
// the process about 12 MB that it keeps (a write reads the day's file once a
// run), or with JSON-GLib, whose parser recurses without a limit (1.6.6 ends
// the process on a file of 100,000 nested arrays). The whole text is checked as JSON (a UTF-8 byte-order mark before it
// is skipped); a text that is not a JSON object holds something in every
// list. Only a list that is there and an empty array counts as empty; the
// save time is known when "savedAt" is a whole number of milliseconds.
DayFileContents read_day_file(std::string_view text);

}  // namespace dayloft
